#pragma once
// Nodes that tie graphs to notes and voices: the sum of all voices at instrument
// level, and the velocity and key-follow control signals of a voice.

#include "synth/Node.h"

// Slot 0 of the instrument audio graph; the instrument clears its buffer and the
// active voices add into it.
class VoiceMix : public Node {
 public:
  VoiceMix(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
};

// Velocity of the voice's current note as 0 ... 1, one point per block.
class Velocity : public Node {
 public:
  Velocity(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
};

// Voice pitch relative to a reference note, in units of 127 semitones.
class KeyFollow : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kReference = 1 };
  KeyFollow(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
  void setParameter(int index, float value) override;

  int32_t referenceNote = 0;
};
