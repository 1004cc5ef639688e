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

// Designs the kernel on the first call (the first Instrument makes it); later calls, on any
// thread, wait for it and return.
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
//
// Two forms give the same bits: the narrow one works in four-float vectors (three per read);
// the wide one takes taps 0-7 of a read in one eight-float vector, which an AVX build runs
// in one register.

// Eight-float vectors (and the four positions) only pass between these always-inlined
// helpers and their callers, never across a call, so the ABI that passing them would have
// does not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// The four read positions, in a register: a caller that makes them one by one should not
// store them to memory and load them as one vector (the load waits for the stores).
typedef double ReadPositions __attribute__((vector_size(32)));

namespace sinc_detail {

typedef float Lanes __attribute__((vector_size(16)));
typedef float WideLanes __attribute__((vector_size(32)));

template <typename V>
[[gnu::always_inline]] inline V load(const float* from) {
  V v;
  __builtin_memcpy(&v, from, sizeof v);
  return v;
}

// The read position in sub-steps: for at >= 0, its whole part holds floor(at) and the
// phase k, and the fraction left is r, each exactly as a read takes them from at.
struct ReadPoint {
  const float* samples;  // from floor(at) - 5
  const float* value;    // kernel values of phase k
  const float* difference;
  float r;
};

[[gnu::always_inline]] inline ReadPoint readPoint(const SincTable& table, const float* samples, double at) {
  const double steps = SincTable::kPhases * at;
  const int64_t wholeSteps = static_cast<int64_t>(steps);
  static_assert(SincTable::kPhases == 64);
  const int whole = static_cast<int>(wholeSteps >> 6);
  const int k = static_cast<int>(wholeSteps & 63);
  return {samples + whole - 5, table.value[k], table.difference[k],
          static_cast<float>(steps - static_cast<double>(wholeSteps))};
}

// Products of taps `from` ... from + lanes - 1.
template <typename V>
[[gnu::always_inline]] inline V products(const ReadPoint& p, int from) {
  return load<V>(p.samples + from) * (load<V>(p.value + from) + p.r * load<V>(p.difference + from));
}

// Lane pairs: (a0 + a1, a2 + a3, b0 + b1, b2 + b3).
[[gnu::always_inline]] inline Lanes pairs(Lanes a, Lanes b) {
  return __builtin_shufflevector(a, b, 0, 2, 4, 6) + __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

// The same in each half: (a0 + a1, a2 + a3, b0 + b1, b2 + b3, a4 + a5, a6 + a7, b4 + b5, b6 + b7).
[[gnu::always_inline]] inline WideLanes pairs(WideLanes a, WideLanes b) {
  return __builtin_shufflevector(a, b, 0, 2, 8, 10, 4, 6, 12, 14) +
         __builtin_shufflevector(a, b, 1, 3, 9, 11, 5, 7, 13, 15);
}

[[gnu::always_inline]] inline void addInto(float* out, Lanes sum) {
  Lanes o = load<Lanes>(out) + sum;
  __builtin_memcpy(out, &o, sizeof o);
}

}  // namespace sinc_detail

[[gnu::always_inline]] inline void sincInterpolateFour(const SincTable& table, const float* samples,
                                                       ReadPositions x, float* out) {
  using namespace sinc_detail;
  const ReadPoint r[4] = {readPoint(table, samples, x[0]), readPoint(table, samples, x[1]),
                          readPoint(table, samples, x[2]), readPoint(table, samples, x[3])};
  // Taps 4q ... 4q + 3 of the four reads, summed per read.
  auto group = [&](int q) {
    return pairs(pairs(products<Lanes>(r[0], 4 * q), products<Lanes>(r[1], 4 * q)),
                 pairs(products<Lanes>(r[2], 4 * q), products<Lanes>(r[3], 4 * q)));
  };
  addInto(out, (group(0) + group(1)) + group(2));
}

[[gnu::always_inline]] inline void sincInterpolateFourWide(const SincTable& table, const float* samples,
                                                           ReadPositions x, float* out) {
  using namespace sinc_detail;
  const ReadPoint r[4] = {readPoint(table, samples, x[0]), readPoint(table, samples, x[1]),
                          readPoint(table, samples, x[2]), readPoint(table, samples, x[3])};
  // Taps 0-3 of the four reads in the low half, taps 4-7 in the high half, each summed per read.
  const WideLanes low = pairs(pairs(products<WideLanes>(r[0], 0), products<WideLanes>(r[1], 0)),
                              pairs(products<WideLanes>(r[2], 0), products<WideLanes>(r[3], 0)));
  const Lanes high = pairs(pairs(products<Lanes>(r[0], 8), products<Lanes>(r[1], 8)),
                           pairs(products<Lanes>(r[2], 8), products<Lanes>(r[3], 8)));
  const Lanes first = __builtin_shufflevector(low, low, 0, 1, 2, 3);
  const Lanes second = __builtin_shufflevector(low, low, 4, 5, 6, 7);
  addInto(out, (first + second) + high);
}
#pragma GCC diagnostic pop
