#pragma once
// Chorus: up to four taps per channel reading a short ring at delays that follow a
// sine LFO, spread in phase across the taps and the two channels, plus smooth
// fractal noise of the song time; dry and wet levels.

#include <cstdint>

#include "synth/Node.h"
#include "synth/SignalBuffer.h"
#include "synth/fx/LinearRamp.h"
#include "synth/fx/RingBuffer.h"

class Chorus : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kTaps = 1, kBaseDelay, kLfoDepth, kLfoRate, kPhaseSpread, kStereoOffset, kNoiseDepth, kDry, kWet,
    kNoiseFrequency, kNoisePersistence
  };
  static constexpr int kMaxTaps = 4;
  static constexpr int kNoiseOctaves = 5;

  Chorus(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  // Allocates a new, silent ring of 0.2 seconds.
  void setSampleRate(float rate) override;
  bool isSounding(bool query) override;
  float tailTime() override { return 0.2f; }

  int tapCount = 1;
  float baseDelay = 0.0f, lfoDepth = 0.0f, noiseDepth = 0.0f;  // seconds
  float lfoRate = 0.0f;  // Hz
  float phaseSpread = 0.0f;  // cycles across the taps
  float stereoOffset = 0.0f;  // taps; subtracted on the left, added on the right
  float dryLevel = 0.0f, wetLevel = 0.0f;  // dB
  float noiseFrequency = 0.0f;  // Hz of the first octave
  float noisePersistence = 0.0f;  // amplitude factor per octave
  RingBuffer ring;
  // LFO phase in radians at each segment start, plus the end value.
  SignalBuffer lfoPhase;
  // Each tap's noise octaves start at fixed offsets drawn from its seed.
  float noiseOffsets[kMaxTaps][kNoiseOctaves];
  LinearRamp dryGain, wetGain;
  LinearRamp taps[2][kMaxTaps];  // read positions per channel
  bool resetPending = true;

 private:
  float modulated(float value, int slot, int t) const;
  void advancePhase(int points, int length);
  float tapPosition(int c, int m, int t) const;
  void renderChannel(SignalBuffer& out, int c, int points, int length);
};
