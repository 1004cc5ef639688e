#include "synth/fx/BiquadChain.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// The wide vectors below stay inside this file's functions, so the ABI that passing them
// would have does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The shortest run that the lanes of two sections take.
constexpr int kSkewedRun = 16;

// A section's recursion in transposed direct form II, single precision, for one section
// (T = float) or for one section in each vector lane: b0 b1 b2 a1 a2 step linearly towards
// the target, a0 stays. Without kScaled, y leaves out the product by a0, for a0 at 1, where
// the product gives the same bits: the recursion is one product shorter.
template <typename T>
struct Recursion {
  template <bool kScaled = true>
  [[gnu::always_inline]] T step(T x) {
    T y = b0 * x + z1;
    if constexpr (kScaled) y = a0 * y;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    b0 += db0;
    b1 += db1;
    b2 += db2;
    a1 += da1;
    a2 += da2;
    return y;
  }

  T a0, b0, b1, b2, a1, a2;
  T db0, db1, db2, da1, da2;
  T z1, z2;
};

// One section's run of n samples from its current coefficients and state to the target's.
struct SectionRun : Recursion<float> {
  SectionRun() = default;
  SectionRun(const BiquadSection& section, const BiquadSection& to, int n) {
    a0 = static_cast<float>(section.den0);
    b0 = static_cast<float>(section.num0);
    b1 = static_cast<float>(section.num1);
    b2 = static_cast<float>(section.num2);
    a1 = static_cast<float>(section.den1);
    a2 = static_cast<float>(section.den2);
    db0 = static_cast<float>((to.num0 - section.num0) / n);
    db1 = static_cast<float>((to.num1 - section.num1) / n);
    db2 = static_cast<float>((to.num2 - section.num2) / n);
    da1 = static_cast<float>((to.den1 - section.den1) / n);
    da2 = static_cast<float>((to.den2 - section.den2) / n);
    z1 = static_cast<float>(section.z1);
    z2 = static_cast<float>(section.z2);
  }

  void store(BiquadSection& section) const {
    section.num0 = b0;
    section.num1 = b1;
    section.num2 = b2;
    section.den1 = a1;
    section.den2 = a2;
    section.z1 = z1;
    section.z2 = z2;
  }
};

void runSection(BiquadSection& section, const BiquadSection& to, const float* input, float* output, int n) {
  SectionRun run(section, to, n);
  for (int j = 0; j < n; ++j) output[j] = run.step(input[j]);
  run.store(section);
}

// The S sections of both channels in one loop, each sample passed on from section to
// section straight away, so that the recursions of all of them overlap; every section does
// the arithmetic of its own run.
template <int S>
void runCascadePair(BiquadChain& left, BiquadChain& right, const float* inLeft, float* outLeft,
                    const float* inRight, float* outRight, int n) {
  SectionRun l[S], r[S];
  for (int i = 0; i < S; ++i) {
    l[i] = SectionRun(left.current[i], left.target[i], n);
    r[i] = SectionRun(right.current[i], right.target[i], n);
  }
  for (int j = 0; j < n; ++j) {
    float x = inLeft[j], y = inRight[j];
#pragma GCC unroll 5
    for (int i = 0; i < S; ++i) {
      x = l[i].step(x);
      y = r[i].step(y);
    }
    outLeft[j] = x;
    outRight[j] = y;
  }
  for (int i = 0; i < S; ++i) {
    l[i].store(left.current[i]);
    r[i].store(right.current[i]);
  }
}

// The S sections of C chains (the two channels of one filter, or of two voices' filters) in
// the lanes of one vector: lane C i + c runs section i of chain c, section i one sample
// behind section i - 1, so that one step of the vector moves every section of every chain on
// by a sample (lanes past C S idle). Each lane does the arithmetic of its section's own run.
// It pays on runs long enough to carry the steps at either end, where some sections wait.
typedef float Lanes __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

template <int S, typename V, int C>
struct SkewedSections {
  static constexpr int kSections = S, kChains = C;
  using Vector = V;
  static constexpr int L = sizeof(V) / sizeof(float);
  static_assert(C * S <= L);

  [[gnu::always_inline]] SkewedSections(BiquadChain* const* chains, int n) {
    for (int lane = C * S; lane < L; ++lane) lanes.a0[lane] = 1.0f;
    for (int lane = 0; lane < C * S; ++lane) {
      BiquadChain& chain = *chains[lane % C];
      const SectionRun run(chain.current[lane / C], chain.target[lane / C], n);
      lanes.a0[lane] = run.a0, lanes.b0[lane] = run.b0, lanes.b1[lane] = run.b1, lanes.b2[lane] = run.b2;
      lanes.a1[lane] = run.a1, lanes.a2[lane] = run.a2, lanes.db0[lane] = run.db0, lanes.db1[lane] = run.db1;
      lanes.db2[lane] = run.db2, lanes.da1[lane] = run.da1, lanes.da2[lane] = run.da2;
      lanes.z1[lane] = run.z1, lanes.z2[lane] = run.z2;
    }
  }

  [[gnu::always_inline]] void store(BiquadChain* const* chains) const {
    for (int lane = 0; lane < C * S; ++lane) {
      SectionRun run;
      run.b0 = lanes.b0[lane], run.b1 = lanes.b1[lane], run.b2 = lanes.b2[lane];
      run.a1 = lanes.a1[lane], run.a2 = lanes.a2[lane], run.z1 = lanes.z1[lane], run.z2 = lanes.z2[lane];
      run.store(chains[lane % C]->current[lane / C]);
    }
  }

  [[gnu::always_inline]] bool unit() const {
    bool all = true;
    for (int lane = 0; lane < L; ++lane) all = all && lanes.a0[lane] == 1.0f;
    return all;
  }

  // A step in which only the sections from `first` to `last` (inclusive) move on.
  template <bool kScaled>
  [[gnu::always_inline]] V partialStep(V x, int first, int last) {
    const Recursion<V> before = lanes;
    const V y = lanes.template step<kScaled>(x);
    for (int lane = 0; lane < C * S; ++lane) {
      if (lane / C >= first && lane / C <= last) continue;
      lanes.b0[lane] = before.b0[lane], lanes.b1[lane] = before.b1[lane], lanes.b2[lane] = before.b2[lane];
      lanes.a1[lane] = before.a1[lane], lanes.a2[lane] = before.a2[lane];
      lanes.z1[lane] = before.z1[lane], lanes.z2[lane] = before.z2[lane];
    }
    return y;
  }

  // Each section's output moved up to the next section's lanes, the new samples in lanes 0 ... C - 1.
  template <size_t... I>
  [[gnu::always_inline]] static V passOn(V y, V input, std::index_sequence<I...>) {
    return __builtin_shufflevector(y, input, (I < C ? L + I : I - C)...);
  }
  [[gnu::always_inline]] static V passOn(V y, V input) { return passOn(y, input, std::make_index_sequence<L>()); }

  template <bool kScaled>
  [[gnu::always_inline]] void run(const float* const* in, float* const* out, int n) {
    // Step t takes section i to sample t - i; outside 0 ... n - 1 a section stays.
    // The chains' pointers in registers, the samples going into and out of the lanes one by one.
    const float* from[C];
    float* to[C];
    for (int c = 0; c < C; ++c) from[c] = in[c], to[c] = out[c];
    V y{};
    auto inputAt = [&](int t) __attribute__((always_inline)) {
      V input{};
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) input[c] = from[c][t];
      return input;
    };
    auto output = [&](int t) __attribute__((always_inline)) {
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) to[c][t - S + 1] = y[C * (S - 1) + c];
    };
    auto partial = [&](int t) __attribute__((always_inline)) {
      y = partialStep<kScaled>(passOn(y, t < n ? inputAt(t) : V{}), std::max(0, t - n + 1), std::min(S - 1, t));
      if (t >= S - 1) output(t);
    };
    int t = 0;
    for (; t < S - 1; ++t) partial(t);
    for (; t < n; ++t) {
      y = lanes.template step<kScaled>(passOn(y, inputAt(t)));
      output(t);
    }
    for (; t < n + S - 1; ++t) partial(t);
  }

  // run() of this and `other` (of as many sections) in one loop, so that the two recursions
  // overlap: chains in[0 ... C) for this, the next ones for other.
  template <bool kScaled, typename Other>
  [[gnu::always_inline]] void runBeside(Other& other, const float* const* in, float* const* out, int n) {
    static_assert(Other::kSections == S);
    constexpr int D = Other::kChains;
    using W = typename Other::Vector;
    const float* from[C + D];
    float* to[C + D];
    for (int c = 0; c < C + D; ++c) from[c] = in[c], to[c] = out[c];
    V y{};
    W z{};
    auto inputAt = [&](int t) __attribute__((always_inline)) {
      V input{};
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) input[c] = from[c][t];
      return input;
    };
    auto otherInputAt = [&](int t) __attribute__((always_inline)) {
      W input{};
#pragma GCC unroll 4
      for (int c = 0; c < D; ++c) input[c] = from[C + c][t];
      return input;
    };
    auto output = [&](int t) __attribute__((always_inline)) {
#pragma GCC unroll 4
      for (int c = 0; c < C; ++c) to[c][t - S + 1] = y[C * (S - 1) + c];
#pragma GCC unroll 4
      for (int c = 0; c < D; ++c) to[C + c][t - S + 1] = z[D * (S - 1) + c];
    };
    auto partial = [&](int t) __attribute__((always_inline)) {
      const int first = std::max(0, t - n + 1), last = std::min(S - 1, t);
      y = partialStep<kScaled>(passOn(y, t < n ? inputAt(t) : V{}), first, last);
      z = other.template partialStep<kScaled>(Other::passOn(z, t < n ? otherInputAt(t) : W{}), first, last);
      if (t >= S - 1) output(t);
    };
    int t = 0;
    for (; t < S - 1; ++t) partial(t);
    for (; t < n; ++t) {
      y = lanes.template step<kScaled>(passOn(y, inputAt(t)));
      z = other.lanes.template step<kScaled>(Other::passOn(z, otherInputAt(t)));
      output(t);
    }
    for (; t < n + S - 1; ++t) partial(t);
  }

  Recursion<V> lanes{};
};

template <int S, typename V, int C>
[[gnu::always_inline]] inline void runSkewed(BiquadChain* const* chains, const float* const* in, float* const* out,
                                             int n) {
  SkewedSections<S, V, C> sections(chains, n);
  if (sections.unit())
    sections.template run<false>(in, out, n);
  else
    sections.template run<true>(in, out, n);
  sections.store(chains);
}

template <int S, typename V>
[[gnu::always_inline]] inline void runSkewedPair(BiquadChain& left, BiquadChain& right, const float* inLeft,
                                                 float* outLeft, const float* inRight, float* outRight, int n) {
  BiquadChain* const chains[2] = {&left, &right};
  const float* const in[2] = {inLeft, inRight};
  float* const out[2] = {outLeft, outRight};
  runSkewed<S, V, 2>(chains, in, out, n);
}

void runSkewedPair2(BiquadChain& left, BiquadChain& right, const float* inLeft, float* outLeft,
                    const float* inRight, float* outRight, int n) {
  runSkewedPair<2, Lanes>(left, right, inLeft, outLeft, inRight, outRight, n);
}

// Three or four sections take eight lanes: one register where the processor has AVX (in
// two, their thirteen vectors would not stay in registers).
__attribute__((target("avx"))) void runSkewedPair3(BiquadChain& left, BiquadChain& right, const float* inLeft,
                                                   float* outLeft, const float* inRight, float* outRight, int n) {
  runSkewedPair<3, Lanes8>(left, right, inLeft, outLeft, inRight, outRight, n);
}

__attribute__((target("avx"))) void runSkewedPair4(BiquadChain& left, BiquadChain& right, const float* inLeft,
                                                   float* outLeft, const float* inRight, float* outRight, int n) {
  runSkewedPair<4, Lanes8>(left, right, inLeft, outLeft, inRight, outRight, n);
}

// Four chains of one section in four lanes; of two sections in eight, with AVX.
void runSkewedFour1(BiquadChain* const* chains, const float* const* in, float* const* out, int n) {
  runSkewed<1, Lanes, 4>(chains, in, out, n);
}

__attribute__((target("avx"))) void runSkewedFour2(BiquadChain* const* chains, const float* const* in,
                                                   float* const* out, int n) {
  runSkewed<2, Lanes8, 4>(chains, in, out, n);
}

// Three sections of two filters' channel pairs, each pair in its own register, stepped in
// one loop so that the two recursions overlap.
__attribute__((target("avx"))) void runSkewedFour3(BiquadChain* const* chains, const float* const* in,
                                                   float* const* out, int n) {
  SkewedSections<3, Lanes8, 2> first(chains, n), second(chains + 2, n);
  if (!first.unit() || !second.unit()) {
    runSkewedPair<3, Lanes8>(*chains[0], *chains[1], in[0], out[0], in[1], out[1], n);
    runSkewedPair<3, Lanes8>(*chains[2], *chains[3], in[2], out[2], in[3], out[3], n);
    return;
  }
  first.runBeside<false>(second, in, out, n);
  first.store(chains);
  second.store(chains + 2);
}

// Two sections of six or eight chains: four in one AVX register, the rest beside them in a
// second one (of four lanes for two chains). False, with nothing run, unless every a0 is 1.
template <typename Second>
[[gnu::always_inline]] inline bool runSkewedGroup2(BiquadChain* const* chains, const float* const* in,
                                                   float* const* out, int n) {
  SkewedSections<2, Lanes8, 4> first(chains, n);
  Second second(chains + 4, n);
  if (!first.unit() || !second.unit()) return false;
  first.runBeside<false>(second, in, out, n);
  first.store(chains);
  second.store(chains + 4);
  return true;
}

__attribute__((target("avx"))) bool runSkewedSix2(BiquadChain* const* chains, const float* const* in,
                                                  float* const* out, int n) {
  return runSkewedGroup2<SkewedSections<2, Lanes, 2>>(chains, in, out, n);
}

__attribute__((target("avx"))) bool runSkewedEight2(BiquadChain* const* chains, const float* const* in,
                                                    float* const* out, int n) {
  return runSkewedGroup2<SkewedSections<2, Lanes8, 4>>(chains, in, out, n);
}

// Asked once, while the program starts (hence the explicit detection).
const bool kEightLanes = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

}  // namespace

BiquadChain::BiquadChain() : scratchA(kMaxRun), scratchB(kMaxRun) {}

void BiquadChain::clearState() {
  for (BiquadSection& section : current) section.z1 = section.z2 = 0.0;
}

void BiquadChain::run(const float* input, float* output, int n) {
  float* a = scratchA.data();
  float* b = scratchB.data();
  for (int i = 0; i < sectionCount; ++i) {
    const float* from = i == 0 ? input : a;
    float* to = i == sectionCount - 1 ? output : b;
    runSection(current[i], target[i], from, to, n);
    std::swap(a, b);
  }
}

void BiquadChain::runFour(BiquadChain* const* chains, const float* const* in, float* const* out, int n) {
  const int sections = chains[0]->sectionCount;
  bool same = true;
  for (int c = 1; c < 4; ++c) same = same && chains[c]->sectionCount == sections;
  if (same && sections == 1) return runSkewedFour1(chains, in, out, n);
  if (same && sections == 2 && n >= kSkewedRun && kEightLanes) return runSkewedFour2(chains, in, out, n);
  if (same && sections == 3 && n >= kSkewedRun && kEightLanes) return runSkewedFour3(chains, in, out, n);
  runPair(*chains[0], *chains[1], in[0], out[0], in[1], out[1], n);
  runPair(*chains[2], *chains[3], in[2], out[2], in[3], out[3], n);
}

void BiquadChain::runGroup(BiquadChain* const* chains, const float* const* in, float* const* out, int count, int n) {
  bool same = true;
  for (int c = 1; c < count; ++c) same = same && chains[c]->sectionCount == chains[0]->sectionCount;
  if (same && chains[0]->sectionCount == 2 && n >= kSkewedRun && kEightLanes) {
    if (count == 6 && runSkewedSix2(chains, in, out, n)) return;
    if (count == 8 && runSkewedEight2(chains, in, out, n)) return;
  }
  for (int c = 0; c < count; c += 4) {
    if (count - c >= 4)
      runFour(chains + c, in + c, out + c, n);
    else
      runPair(*chains[c], *chains[c + 1], in[c], out[c], in[c + 1], out[c + 1], n);
  }
}

void BiquadChain::runPair(BiquadChain& left, BiquadChain& right, const float* inLeft, float* outLeft,
                          const float* inRight, float* outRight, int n) {
  switch (left.sectionCount == right.sectionCount ? left.sectionCount : 0) {
    case 1:
      return runCascadePair<1>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 2:
      if (n >= kSkewedRun) return runSkewedPair2(left, right, inLeft, outLeft, inRight, outRight, n);
      return runCascadePair<2>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 3:
      if (n >= kSkewedRun && kEightLanes) return runSkewedPair3(left, right, inLeft, outLeft, inRight, outRight, n);
      return runCascadePair<3>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 4:
      if (n >= kSkewedRun && kEightLanes) return runSkewedPair4(left, right, inLeft, outLeft, inRight, outRight, n);
      return runCascadePair<4>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 5:
      return runCascadePair<5>(left, right, inLeft, outLeft, inRight, outRight, n);
    default:
      left.run(inLeft, outLeft, n);
      right.run(inRight, outRight, n);
  }
}
