#pragma once
// The program-wide polyphase interpolation kernel of the wavetable oscillator: a 767-tap
// equiripple low-pass at 64 times the sample rate, split into 64 phases of 12 taps. Phase k
// holds the kernel values for a read position k / 64 of a sample past an integer position,
// each phase summing to 1, and the differences to the values one sub-step further on.

#include <cmath>
#include <cstdint>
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

// Four windowed-sinc reads of samples[], at positions x[0 ... 3] >= 0, added into
// out[0 ... 3]. A read at x takes the twelve samples from floor(x) - 5 on, the kernel phase
// interpolated linearly between sub-steps, and sums the twelve products pairwise, always
// in the same order: (((p0 + p1) + (p2 + p3)) + ((p4 + p5) + (p6 + p7))) + ((p8 + p9) +
// (p10 + p11)). Each read keeps to its own lane, the first two sum levels made by pairing
// the lanes of two reads, so the reads overlap without changing one operation.
inline void sincInterpolateFour(const SincTable& table, const float* samples, const double* x, float* out) {
  typedef float Lanes __attribute__((vector_size(16)));
  struct Products {
    Lanes taps[3];  // the products of taps 0-3, 4-7 and 8-11
  };
  auto load = [](const float* from) {
    Lanes v;
    __builtin_memcpy(&v, from, sizeof v);
    return v;
  };
  auto products = [&](double at) {
    // The read position in sub-steps: for at >= 0, its whole part holds floor(at) and the
    // phase k, and the fraction left is r, each exactly as a read takes them from at.
    const double steps = SincTable::kPhases * at;
    const int64_t wholeSteps = static_cast<int64_t>(steps);
    static_assert(SincTable::kPhases == 64);
    const int whole = static_cast<int>(wholeSteps >> 6);
    const int k = static_cast<int>(wholeSteps & 63);
    const float r = static_cast<float>(steps - static_cast<double>(wholeSteps));
    const float* s = samples + whole - 5;
    const float* c = table.value[k];
    const float* d = table.difference[k];
    return Products{{load(s) * (load(c) + r * load(d)), load(s + 4) * (load(c + 4) + r * load(d + 4)),
                     load(s + 8) * (load(c + 8) + r * load(d + 8))}};
  };
  // Lane pairs: (a0 + a1, a2 + a3, b0 + b1, b2 + b3).
  auto pairs = [](Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 0, 2, 4, 6) + __builtin_shufflevector(a, b, 1, 3, 5, 7);
  };
  const Products p0 = products(x[0]), p1 = products(x[1]), p2 = products(x[2]), p3 = products(x[3]);
  auto group = [&](int q) { return pairs(pairs(p0.taps[q], p1.taps[q]), pairs(p2.taps[q], p3.taps[q])); };
  const Lanes sum = (group(0) + group(1)) + group(2);
  Lanes o = load(out) + sum;
  __builtin_memcpy(out, &o, sizeof o);
}
