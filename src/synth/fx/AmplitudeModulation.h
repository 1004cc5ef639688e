#pragma once
// Mixes its two inputs and their product (ring modulation), each at its own level, at
// twice the sample rate so that the product's sum frequencies do not alias.

#include "synth/Node.h"
#include "synth/SignalBuffer.h"
#include "synth/fx/HalfBandFilter.h"

class AmplitudeModulation : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kProductLevel = 1, kInput0Level, kInput1Level
  };
  AmplitudeModulation(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
  // 1 product level, 2 input 0 level, 3 input 1 level (dB); modulation slots add to them.
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override { return isEitherInputSounding(query); }

  float productLevel = 0.0f;
  float inputLevels[2] = {0.0f, 0.0f};
  HalfBandFilter upsamplers[2], downsampler;
  SignalBuffer upsampled[2], product, sum;  // 2 x 512 each
  // Current gain of the terms input 0, input 1, product.
  float gains[3] = {0.0f, 0.0f, 0.0f};
  bool lastInputs[2] = {false, false};
  bool resetPending = true;

 private:
  // Adds the term with this level and modulation slot into the sum, ramping its gain.
  void addTerm(const SignalBuffer& term, float& gain, float level, int slot, int points, int length);
};
