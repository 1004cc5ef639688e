#include "synth/fx/BiquadChain.h"

#include <utility>

namespace {

// One section's run in transposed direct form II, single precision: b0 b1 b2 a1 a2 step
// linearly towards the target, a0 stays.
struct SectionRun {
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

// Two independent sections in one loop, so that their recursions overlap.
void runSectionPair(BiquadSection& first, const BiquadSection& firstTo, const float* firstIn, float* firstOut,
                    BiquadSection& second, const BiquadSection& secondTo, const float* secondIn, float* secondOut,
                    int n) {
  SectionRun a(first, firstTo, n), b(second, secondTo, n);
  for (int j = 0; j < n; ++j) {
    const float x = firstIn[j], y = secondIn[j];
    firstOut[j] = a.step(x);
    secondOut[j] = b.step(y);
  }
  a.store(first);
  b.store(second);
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
  if (left.sectionCount != right.sectionCount) {
    left.run(inLeft, outLeft, n);
    right.run(inRight, outRight, n);
    return;
  }
  float* aLeft = left.scratchA.data();
  float* bLeft = left.scratchB.data();
  float* aRight = right.scratchA.data();
  float* bRight = right.scratchB.data();
  const int count = left.sectionCount;
  for (int i = 0; i < count; ++i) {
    const bool last = i == count - 1;
    runSectionPair(left.current[i], left.target[i], i == 0 ? inLeft : aLeft, last ? outLeft : bLeft,
                   right.current[i], right.target[i], i == 0 ? inRight : aRight, last ? outRight : bRight, n);
    std::swap(aLeft, bLeft);
    std::swap(aRight, bRight);
  }
}
