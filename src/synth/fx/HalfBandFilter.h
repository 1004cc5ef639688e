#pragma once
// Polyphase IIR half-band filter (two parallel chains of first-order allpass
// sections) that doubles or halves the sample rate of two channels at once.

#include <cstdint>

class SignalBuffer;

class HalfBandFilter {
 public:
  static constexpr int kMaxCoefficients = 20;
  // The design every filter of the synthesizer uses (the angle is 0.08 pi to the digits
  // that matter: 0.25132741228718347 gives the same coefficients).
  static constexpr double kTransition = 0.25132741;
  static constexpr double kAttenuation = -80.0;

  // Chooses the order for the transition angle (radians) and attenuation (dB, negative)
  // and computes the allpass coefficients.
  void design(double transition, double attenuation);
  void clear();
  // Every source sample of each channel yields two destination samples; adds denormal
  // noise to the source first.
  void upsample(SignalBuffer& source, SignalBuffer& destination);
  // Every pair of source samples of each channel yields one sample of destination[c].
  void downsample(const SignalBuffer& source, float* const* destination);
  // filters[f]->downsample(*sources[f], destinations[f]) for f < count (at most 4), side by
  // side in vector lanes where the filters have the same design.
  static void downsampleGroup(HalfBandFilter* const* filters, const SignalBuffer* const* sources,
                              float* const* const* destinations, int count);

  float coefficients[kMaxCoefficients] = {};
  float inputStates[2][kMaxCoefficients] = {};
  float outputStates[2][kMaxCoefficients] = {};
  int32_t count = 0;

 private:
  // Runs x through the sections first, first + 2, ... of channel c.
  float path(int c, int first, float x);
};
