#pragma once
// Two-band shelving equaliser: a low shelf and a high shelf, each a biquad section
// with its gain (dB) and corner frequency (Hz), gliding per sample when modulated.

#include "synth/Node.h"
#include "synth/fx/BiquadChain.h"

class Equalizer : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kLowGain = 1, kHighGain, kLowFrequency, kHighFrequency
  };
  Equalizer(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  // Voices' equalisers of the same segments run their chains side by side in vector lanes.
  void processTogether(Node* const* nodes, int count) override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override;

  float lowGain = 0.0f, highGain = 0.0f;
  float lowFrequency = 0.0f, highFrequency = 0.0f;
  BiquadChain left, right;
  bool resetPending = true;

 private:
  // What a design reads at sample t: the low and high gains (dB, modulated), the low corner
  // and its shift in octaves, the high corner and its shift, the rate.
  struct DesignInputs {
    float values[7];
  };
  DesignInputs designInputs(int t) const;
  // Section 0 the low shelf, section 1 the high shelf.
  static void design(BiquadSection* sections, const DesignInputs& inputs);
  static void designBoth(BiquadSection* leftSections, BiquadSection* rightSections, const DesignInputs& inputs);
  // process() in steps: the input with its denormal noise and the segments (null: nothing
  // to filter); the targets at a segment's end; the segments run channel pair by pair.
  SignalBuffer* beginBlock(int& points, int& length);
  void designSegment(int end);
  void renderSegments(const SignalBuffer& in, int points, int length);
  // The inputs the targets were last designed from, once they hold a design.
  DesignInputs targetInputs_{};
  bool targetHeld_ = false;
};
