#pragma once
// A cascade of up to five biquad sections whose coefficients glide, sample by
// sample, from the current set to the target set over each run.

#include <vector>

// One section: an analog prototype (coefficients of 1, s, s^2) while it is being
// designed, then digital coefficients b0 b1 b2 / a0 a1 a2 and its state.
struct BiquadSection {
  double num0 = 1.0, num1 = 0.0, num2 = 0.0;
  double den0 = 1.0, den1 = 0.0, den2 = 0.0;
  int order = 1;
  double z2 = 0.0, z1 = 0.0;
};

class BiquadChain {
 public:
  static constexpr int kMaxSections = 5;
  static constexpr int kMaxRun = 256;

  BiquadChain();

  void clearState();
  // Filters n <= 256 samples (input may equal output), reaching the target
  // coefficients at the last sample; they then become the current ones.
  void run(const float* input, float* output, int n);
  // Runs two chains (the two channels of one filter) as each run() would, their sections
  // side by side in one loop.
  static void runPair(BiquadChain& left, BiquadChain& right, const float* inLeft, float* outLeft,
                      const float* inRight, float* outRight, int n);
  // Runs four chains (the two channels of two voices' filters) as each run() would, their
  // sections in the lanes of one register where they have the same count.
  static void runFour(BiquadChain* const* chains, const float* const* in, float* const* out, int n);
  // Runs `count` chains (2, 4, 6 or 8: the channel pairs of up to four voices' filters) as
  // each run() would, as many side by side as the registers hold.
  static void runGroup(BiquadChain* const* chains, const float* const* in, float* const* out, int count, int n);
  void setSampleRate(float rate) { sampleRate = rate; }

  BiquadSection current[kMaxSections];
  BiquadSection target[kMaxSections];
  int sectionCount = 1;
  float sampleRate = 44100.0f;

 private:
  std::vector<float> scratchA, scratchB;
};
