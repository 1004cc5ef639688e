#include "synth/fx/BiquadChain.h"

#include <utility>

namespace {

// Transposed direct form II in single precision; b0 b1 b2 a1 a2 step linearly
// towards the target, a0 stays.
void runSection(BiquadSection& section, const BiquadSection& to, const float* input, float* output, int n) {
  float a0 = static_cast<float>(section.den0);
  float b0 = static_cast<float>(section.num0), b1 = static_cast<float>(section.num1);
  float b2 = static_cast<float>(section.num2);
  float a1 = static_cast<float>(section.den1), a2 = static_cast<float>(section.den2);
  float db0 = static_cast<float>((to.num0 - section.num0) / n);
  float db1 = static_cast<float>((to.num1 - section.num1) / n);
  float db2 = static_cast<float>((to.num2 - section.num2) / n);
  float da1 = static_cast<float>((to.den1 - section.den1) / n);
  float da2 = static_cast<float>((to.den2 - section.den2) / n);
  float z1 = static_cast<float>(section.z1), z2 = static_cast<float>(section.z2);
  for (int j = 0; j < n; ++j) {
    float x = input[j];
    float y = a0 * (b0 * x + z1);
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    output[j] = y;
    b0 += db0;
    b1 += db1;
    b2 += db2;
    a1 += da1;
    a2 += da2;
  }
  section.num0 = b0;
  section.num1 = b1;
  section.num2 = b2;
  section.den1 = a1;
  section.den2 = a2;
  section.z1 = z1;
  section.z2 = z2;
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
