#pragma once
// Every synthesizer node type that song content can create, by the columns that hold it
// and its type code, with its parameters in the order of the node's named slots. The
// song compiler reads names and ranges from here; the author's reference is made from it.

#include <string>
#include <vector>

#include "base/ParameterSpec.h"
#include "synth/SynthNodeFactory.h"

// Bit (1 << column) for every NodeColumn a type can be created in.
constexpr unsigned columnBit(NodeColumn column) { return 1u << column; }

struct SynthNodeSpec {
  std::string name;
  int code;
  unsigned columns;
  // params[n - 1] describes slot n. Every range holds 0: a record writes 0 for the
  // parameters it leaves out before the last one it gives.
  std::vector<ParameterSpec> params;
  const char* meaning = "";  // what the node does, for the author's reference
};

// Every type; a code appears once per column.
const std::vector<SynthNodeSpec>& synthNodeSpecs();
// The instrument settings record: play mode, glide and velocity.
const SynthNodeSpec& instrumentSettingsSpec();
