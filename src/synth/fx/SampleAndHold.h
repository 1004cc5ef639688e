#pragma once
// Stepped control signal: holds a value, from its source or from the noise
// generator, and takes a new one once per cycle of a free or tempo-synced rate.

#include <cstdint>

#include "synth/Node.h"

class SampleAndHold : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kDivision = 1, kRate, kAmount
  };
  SampleAndHold(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
  // 1 division index (0 = free rate), 2 free rate in Hz, 3 amount.
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;

  int32_t divisionIndex = 0;
  float freeRate = 0.0f;
  float amount = 0.0f;
  float phase = 0.0f;
  uint32_t noiseSeed = 0xCE2A1CCAu;
  float heldValue = 0.0f;
  bool triggerPending = true;

 private:
  void takeValue();
};
