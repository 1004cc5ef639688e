#include "synth/fx/BiquadChain.h"

#include <utility>

namespace {

// One section's run in transposed direct form II, single precision: b0 b1 b2 a1 a2 step
// linearly towards the target, a0 stays.
struct SectionRun {
  SectionRun() = default;
  SectionRun(const BiquadSection& section, const BiquadSection& to, int n)
      : a0(static_cast<float>(section.den0)),
        b0(static_cast<float>(section.num0)),
        b1(static_cast<float>(section.num1)),
        b2(static_cast<float>(section.num2)),
        a1(static_cast<float>(section.den1)),
        a2(static_cast<float>(section.den2)),
        db0(static_cast<float>((to.num0 - section.num0) / n)),
        db1(static_cast<float>((to.num1 - section.num1) / n)),
        db2(static_cast<float>((to.num2 - section.num2) / n)),
        da1(static_cast<float>((to.den1 - section.den1) / n)),
        da2(static_cast<float>((to.den2 - section.den2) / n)),
        z1(static_cast<float>(section.z1)),
        z2(static_cast<float>(section.z2)) {}

  float step(float x) {
    float y = a0 * (b0 * x + z1);
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    b0 += db0;
    b1 += db1;
    b2 += db2;
    a1 += da1;
    a2 += da2;
    return y;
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

  float a0, b0, b1, b2, a1, a2;
  float db0, db1, db2, da1, da2;
  float z1, z2;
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

void BiquadChain::runPair(BiquadChain& left, BiquadChain& right, const float* inLeft, float* outLeft,
                          const float* inRight, float* outRight, int n) {
  switch (left.sectionCount == right.sectionCount ? left.sectionCount : 0) {
    case 1:
      return runCascadePair<1>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 2:
      return runCascadePair<2>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 3:
      return runCascadePair<3>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 4:
      return runCascadePair<4>(left, right, inLeft, outLeft, inRight, outRight, n);
    case 5:
      return runCascadePair<5>(left, right, inLeft, outLeft, inRight, outRight, n);
    default:
      left.run(inLeft, outLeft, n);
      right.run(inRight, outRight, n);
  }
}
