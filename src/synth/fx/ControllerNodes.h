#pragma once
// Instrument-level control signals that follow the smoothed controllers of the
// instrument: each block ramps from the previous value to the current one.

#include "synth/Node.h"

class PitchBend : public Node {
 public:
  PitchBend(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
};

class ModWheel : public Node {
 public:
  ModWheel(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
};
