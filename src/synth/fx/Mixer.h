#pragma once
// Sums up to four stereo inputs (type code 3) or scales one (type code 5), each with
// its own gain in decibels; modulation slot n adds decibels to input n - 1.

#include "synth/Node.h"

class Mixer : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kGain0 = 1, kGain1, kGain2, kGain3
  };
  Mixer(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  bool isSounding(bool query) override;

  float gains[4] = {};
};
