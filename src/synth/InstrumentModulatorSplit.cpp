/*
 * Partitions the instrument's modulators into groups linked by connections or modulation routes,
 * using a small union-find over slot numbers. survey() first merges linked slots, then marks the
 * groups that the voice's two graphs and the instrument audio graph read, and last spreads those
 * marks to every slot. Marks sit on group roots, so all merging must be finished before any
 * marking.
 */
#include "synth/InstrumentModulatorSplit.h"

#include <numeric>

#include "synth/Node.h"
#include "synth/NodeGraph.h"
#include "synth/Voice.h"

namespace {

// The modulator slot that holds `node`, or -1 when it is no modulator of the instrument.
int slotOf(const NodeGraph& modulators, const Node* node) {
  for (int i = 0; i < static_cast<int>(modulators.slots.size()) && i < InstrumentModulatorSplit::kSlots; ++i)
    if (modulators.slots[i] == node) return i;
  return -1;
}

// Calls `read` with every node that `node` reads: its inputs and its modulation routes' sources.
template <class Read>
void forEachSource(const Node& node, Read read) {
  for (const NodeInput& input : node.inputs)
    if (input.source) read(input.source);
  for (const ParameterModulation& modulation : node.parameterModulations)
    for (const ModulationInput& input : modulation.inputs)
      if (input.source) read(input.source);
}

}  // namespace

void InstrumentModulatorSplit::survey(const NodeGraph& modulators, const Voice& voice, const NodeGraph& audio) {
  std::array<int, kSlots> group;
  std::iota(group.begin(), group.end(), 0);
  // Finds the root of a slot's group, shortening the path by pointing each visited slot at its
  // grandparent.
  auto find = [&](int i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (int i = 0; i < kSlots && i < static_cast<int>(modulators.slots.size()); ++i) {
    if (!modulators.slots[i]) continue;
    forEachSource(*modulators.slots[i], [&](const Node* source) {
      const int j = slotOf(modulators, source);
      if (j >= 0) group[find(i)] = find(j);
    });
  }
  auto markReads = [&](const NodeGraph& graph, std::array<bool, kSlots>& read) {
    for (const Node* node : graph.slots) {
      if (!node) continue;
      forEachSource(*node, [&](const Node* source) {
        const int j = slotOf(modulators, source);
        if (j >= 0) read[find(j)] = true;
      });
    }
  };
  std::array<bool, kSlots> readByVoices = {}, readByAudio = {};
  markReads(voice.modulationGraph, readByVoices);
  markReads(voice.audioGraph, readByVoices);
  markReads(audio, readByAudio);
  separable_ = true;
  // Example: slot 2 reads slot 0 and a voice reads slot 2. Slot 0 is the root of both, so both get
  // voicesRead_ true; if the audio graph reads slot 0 as well, separable_ turns false.
  for (int i = 0; i < kSlots; ++i) {
    voicesRead_[i] = readByVoices[find(i)];
    if (readByVoices[find(i)] && readByAudio[find(i)]) separable_ = false;
  }
}
