#include "synth/fx/Distortion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "FxTestKit.h"

namespace {

constexpr int kDistortion = 15;

// A distortion with parameters shape, drive, output level, shape amount.
struct DistortionRig : FxRig {
  DistortionRig(std::initializer_list<float> parameters, int section = 1) : FxRig(kDistortion, section) {
    int number = 1;
    for (float value : parameters) set(number++, value);
  }
};

Stereo constant(size_t frames, float value) {
  Stereo s = silence(frames);
  std::fill(s.left.begin(), s.left.end(), value);
  std::fill(s.right.begin(), s.right.end(), value);
  return s;
}

// Frequencies of whole cycles in the 8192-frame window, so that they do not leak.
constexpr double bin(int k) { return k * 44100.0 / 8192.0; }

// Amplitude of the component at `frequency` in the last 8192 frames of x.
double amplitude(const std::vector<float>& x, double frequency) {
  size_t from = x.size() - 8192;
  return magnitudeAt(x, frequency, from, x.size()) * 2.0 / 8192.0;
}

TEST(DistortionTest, StaticCurvesOfTheThreeShapes) {
  const struct {
    float shape, drive, level, amount, in, out;
  } cases[] = {
      {0, 0, 0, 0, 1.0f, 1.0f / 3.0f},                    // soft clip: 12 / 36
      {0, 20, 0, 0, 0.5f, 1160.0f / 1184.0f},              // driven to 5
      {0, 0, -6, 0, 1.0f, 0.50118723f / 3.0f},
      {0, 0, 0, 0, -1.0f, -1.0f / 3.0f},
      {1, 0, 0, 0, 0.7f, 0.7f},                           // amount 0: k = -1, the identity
      {1, 0, 0, 0, -2.5f, -2.5f},                         // ... not limited
      {1, 0, 0, 0.6f, 0.5f, 0.8f},                        // stored 0.8: k = -0.25
      {1, 0, 0, 0.6f, -0.5f, -0.8f},
      {1, 0, 0, 1, 0.5f, 0.5f / (0.5f + 0.5f * (1.0f / 0.999f - 1.0f))},  // s limited to 0.999
      {1, 0, 0, -1, 0.5f, 0.5f},                          // s limited to 0.5: the identity
      {2, 0, 0, 0, 0.7f, 0.7f},                           // hard clip
      {2, 0, 0, 0, 1.8f, 1.0f},
      {2, 0, 0, 0, -3.0f, -1.0f},
      {2, 6, 0, 0, 0.3f, 0.3f * 1.9952623f},
      {7, 0, 0, 0, 1.8f, 1.0f},                           // shapes past 2 are the hard clip
      {-1, 0, 0, 0, 1.0f, 1.0f / 3.0f},                   // ... below 0 the soft clip
  };
  for (const auto& c : cases) {
    DistortionRig rig({c.shape, c.drive, c.level, c.amount});
    Stereo out = rig.run(constant(8 * 256, c.in));
    EXPECT_NEAR(out.left.back(), c.out, 2e-4f) << "shape " << c.shape << " in " << c.in;
    EXPECT_EQ(out.left.back(), out.right.back());
  }
}

TEST(DistortionTest, VoiceGraphsMakeTheirOwn) {
  DistortionRig rig({2, 0, 0, 0}, 0);
  Stereo out = rig.run(constant(8 * 256, 1.7f));
  EXPECT_NEAR(out.left.back(), 1.0f, 2e-4f);
  EXPECT_NE(rig.instrument.voices[0]->audioGraph.slots[FxRig::kNodeSlot],
            rig.instrument.voices[1]->audioGraph.slots[FxRig::kNodeSlot]);
}

TEST(DistortionTest, HardClipPassesSmallSignalsAndClipsLargeOnes) {
  DistortionRig quiet({2, 0, 0, 0});
  const double f = bin(186);  // 1001 Hz
  Stereo small = quiet.run(sine(16384, f, 0.5));
  EXPECT_NEAR(amplitude(small.left, f), 0.5, 0.005);
  EXPECT_LT(amplitude(small.left, 3 * f), 1e-5);
  EXPECT_LT(amplitude(small.left, 5 * f), 1e-5);

  DistortionRig loud({2, 0, 0, 0});
  Stereo large = loud.run(sine(16384, f, 2.0));
  // A sine of amplitude 2 clipped at 1: the fundamental of the clipped wave and strong odd harmonics.
  double clippedFundamental = 2.0 * (2.0 / std::numbers::pi) * (std::asin(0.5) + 0.5 * std::sqrt(0.75));
  EXPECT_NEAR(amplitude(large.left, f), clippedFundamental, 0.01);
  EXPECT_GT(amplitude(large.left, 3 * f), 0.1);
  EXPECT_LT(amplitude(large.left, 2 * f), 1e-5);  // no even harmonics
  float peak = 0.0f;
  for (size_t j = 4096; j < large.left.size(); ++j) peak = std::max(peak, std::fabs(large.left[j]));
  EXPECT_LT(peak, 1.15f);
}

TEST(DistortionTest, HarmonicsAboveTheNyquistFrequencyDoNotAlias) {
  // A 7 kHz sine clipped hard has odd harmonics at 21, 35, 49 ... kHz; at the base rate
  // the 35 and 49 kHz ones would fold back to 9.1 and 4.9 kHz.
  DistortionRig rig({2, 12, 0, 0});
  const double f = bin(1300);
  Stereo out = rig.run(sine(16384, f, 0.5));
  double fundamental = amplitude(out.left, f);
  EXPECT_GT(fundamental, 1.0);
  EXPECT_LT(decibels(amplitude(out.left, 44100.0 - 5 * f) / fundamental), -60.0);
  EXPECT_LT(decibels(amplitude(out.left, 7 * f - 44100.0) / fundamental), -60.0);
}

TEST(DistortionTest, ModulationSlotsAddToDriveLevelAndHalfTheShapeAmount) {
  const struct {
    float shape, amount, in;
    int slot;
    float modulation, out;
  } cases[] = {
      {0, 0, 0.5f, 1, 20.0f, 1160.0f / 1184.0f},       // + 20 dB drive
      {2, 0, 0.5f, 2, -6.0f, 0.5f * 0.50118723f},      // - 6 dB output
      {1, 0, 0.5f, 3, 0.6f, 0.8f},                     // s = 0.5 + 0.3: k = -0.25
  };
  for (const auto& c : cases) {
    DistortionRig rig({c.shape, 0, 0, c.amount});
    rig.modulate(c.slot, 5, 256, [&](double) { return c.modulation; });
    Stereo out = rig.run(constant(8 * 256, c.in));
    EXPECT_NEAR(out.left.back(), c.out, 2e-4f) << "slot " << c.slot;
  }
}

TEST(DistortionTest, WithoutInputTheOutputIsSilent) {
  DistortionRig rig({0, 0, 0, 0});
  rig.run(constant(1024, 0.8f));
  // A connect from a higher slot leaves the node without a valid input.
  rig.audioGraph().place(new StreamSource(5), 5);
  rig.instrument.queueNodeCommand(connectCommand(1, 5, 0, FxRig::kNodeSlot, 0));
  rig.instrument.drainCommands();
  Stereo out = rig.run(constant(512, 0.8f));
  for (float v : out.left) ASSERT_EQ(v, 0.0f);
}

}  // namespace
