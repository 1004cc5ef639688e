#pragma once
// The program-wide polyphase interpolation kernel of the wavetable oscillator: a 767-tap
// equiripple low-pass at 64 times the sample rate, split into 64 phases of 12 taps. Phase k
// holds the kernel values for a read position k / 64 of a sample past an integer position,
// each phase summing to 1, and the differences to the values one sub-step further on.

#include <cmath>
#include <vector>

struct SincTable {
  static constexpr int kPhases = 64;
  static constexpr int kTaps = 12;
  static constexpr int kKernelLength = kPhases * kTaps - 1;  // 767
  // Pass band 0 ... 0.45, stop band from 0.775 of the sample rate; 0.08 dB ripple, 85 dB.
  static constexpr double kPassEdge = 0.45 / kPhases;
  static constexpr double kStopEdge = (0.45 + 0.325) / kPhases;
  static constexpr double kPassRippleDb = 0.08;
  static constexpr double kStopAttenuationDb = 85.0;

  float value[kPhases][kTaps];
  float difference[kPhases][kTaps];
};

// Designs the kernel on the first call (the first Instrument makes it); later calls return.
void buildSincTable();
const SincTable& sincTable();

// The designed kernel before it is split into phases (for tests).
std::vector<double> designSincKernel();

// Windowed-sinc read of samples[] at position x >= 0: twelve samples from floor(x) - 5 on,
// the kernel phase interpolated linearly between sub-steps. The twelve products are summed
// pairwise, always in the same order.
inline float sincInterpolate(const SincTable& table, const float* samples, double x) {
  const int whole = static_cast<int>(x);
  const double u = SincTable::kPhases * (x - whole);
  const int k = static_cast<int>(u);
  const float r = static_cast<float>(u - k);
  const float* s = samples + whole - 5;
  const float* c = table.value[k];
  const float* d = table.difference[k];
  float p[SincTable::kTaps];
  for (int j = 0; j < SincTable::kTaps; ++j) p[j] = s[j] * (c[j] + r * d[j]);
  return (((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]))) + ((p[8] + p[9]) + (p[10] + p[11]));
}
