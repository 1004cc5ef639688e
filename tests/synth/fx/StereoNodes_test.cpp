/*
 * Checks the effect nodes of kinds 9, 6, 8 and 7 (cross-fade, pan, stereo width and stereo split)
 * with constant input signals, so that single output samples show the gains. Each test builds an
 * FxRig around one node, sets its parameters or clears an input, and then calls run. Cross-fade
 * results are compared with a law curve computed here in double precision, or with PanLaw where
 * the position moves.
 */
#include "synth/fx/StereoNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FxTestKit.h"
#include "synth/Conversions.h"

namespace {

constexpr size_t kFrames = 512;

Stereo constant(float left, float right) {
  Stereo s = silence(kFrames);
  std::fill(s.left.begin(), s.left.end(), left);
  std::fill(s.right.begin(), s.right.end(), right);
  return s;
}

// A cross-fade whose input 0 plays 1 on both channels and input 1 plays 2 (unless
// disconnected); returns the output of the second block.
Stereo crossFade(float position, float law, bool second = true, bool first = true) {
  FxRig rig(9);
  if (!first) rig.node()->inputs[0] = {};
  auto* other = new StreamSource(0);
  other->signal = constant(2.0f, 2.0f);
  rig.audioGraph().place(other, 0);
  if (second) {
    // The other source is placed in either case but reaches the node only through this wire;
    // drainCommands carries out the queued command before run starts.
    rig.instrument.queueNodeCommand(connectCommand(1, 0, 0, FxRig::kNodeSlot, 1));
    rig.instrument.drainCommands();
  }
  rig.set(1, position);
  rig.set(2, law);
  Stereo out = rig.run(constant(1.0f, 1.0f));
  out.left.erase(out.left.begin(), out.left.begin() + 256);
  out.right.erase(out.right.begin(), out.right.begin() + 256);
  return out;
}

// Reference law curve with centre gain v: clamp(L d^2 + (1 - L) d, 0, 1), L = 2 - 4 v.
double lawGain(double v, double d) {
  // Follows from asking for v at d = 0.5: L / 4 + (1 - L) / 2 = v. For v = 0.708, L is -0.832 and
  // the curve gives -0.208 + 0.916 = 0.708. The ends stay at 0 and 1 for any L.
  double L = 2.0 - 4.0 * v;
  return std::clamp(L * d * d + (1.0 - L) * d, 0.0, 1.0);
}

TEST(CrossFadeTest, PositionAndLawSetEachInputsGain) {
  struct Case {
    float position, law;
    double centre;  // the law's gain at the centre
  };
  const Case cases[] = {
      {0.0f, 2.0f, std::pow(10.0, -3.0 / 20)},  // input 0 only
      {1.0f, 2.0f, std::pow(10.0, -3.0 / 20)},  // input 1 only
      {0.5f, 2.0f, std::pow(10.0, -3.0 / 20)},  // both at 0.708
      {0.5f, 1.0f, std::pow(10.0, -1.5 / 20)},
      {0.5f, 3.0f, std::pow(10.0, -4.5 / 20)},
      {0.25f, 4.0f, std::pow(10.0, -6.0 / 20)},  // nearly linear
      {0.25f, 0.0f, 1.0},                         // d (3 - 2d), clamped to 1 above d = 0.5
      {0.3f, 7.0f, std::pow(10.0, 7.0 / 20)},     // outside the table: 7 dB, clamped to 1
      {0.3f, -10.0f, std::pow(10.0, -10.0 / 20)},
      {-1.0f, 2.0f, std::pow(10.0, -3.0 / 20)},   // positions beyond the ends clamp
      {3.0f, 2.0f, std::pow(10.0, -3.0 / 20)},
  };
  for (const Case& c : cases) {
    Stereo out = crossFade(c.position, c.law);
    // Without this clamp, position 3 would put d = 3 into the -3 dB curve, which is 0 there, and
    // input 1 would be expected silent instead of at full gain.
    double p = std::clamp(static_cast<double>(c.position), 0.0, 1.0);
    // Input 1 plays 2, hence the factor. At position 0.25 with law 0 the shares 0.75 and 0.25 give
    // 1.125, clamped to 1, and 0.625, so the sum is 2.25.
    double expected = 1.0 * lawGain(c.centre, 1.0 - p) + 2.0 * lawGain(c.centre, p);
    EXPECT_NEAR(out.left[100], expected, 1e-5) << c.position << " law " << c.law;
    EXPECT_EQ(out.left[100], out.right[100]);
  }
  EXPECT_NEAR(lawGain(std::pow(10.0, -3.0 / 20), 0.5), 0.708, 1e-3);
}

TEST(CrossFadeTest, ADisconnectedInputAddsNothing) {
  const float v3 = decibelsToGain(-3.0f);
  EXPECT_NEAR(crossFade(0.5f, 2.0f, false).left[10], v3, 1e-6f);
  EXPECT_NEAR(crossFade(0.5f, 2.0f, true, false).left[10], 2.0f * v3, 1e-6f);
}

TEST(CrossFadeTest, PositionModulationRampsTheGainsAcrossSegments) {
  FxRig rig(9);
  rig.set(1, 0.0f);
  rig.set(2, 4.0f);  // -6 dB: L = 2 - 4 v, nearly linear
  // Position 0 -> 1 over 1024 samples, in points every 64 samples.
  rig.modulate(1, 5, 64, [](double t) { return t / 1024.0; });
  // Input 1 has no source here, so the output is the gain of input 0 alone; 512 frames reach
  // position 0.5.
  Stereo out = rig.run(constant(1.0f, 1.0f));
  PanLaw law;
  law.set(4.0f);
  // The first segment starts at the share for t = 0; each later one ends at its point.
  for (int t : {64, 128, 320, 448}) EXPECT_NEAR(out.left[t], law.gain(1.0f - t / 1024.0f), 1e-5f) << t;
  EXPECT_NEAR(out.left[96], 0.5f * (out.left[64] + out.left[128]), 1e-5f);
}

TEST(PanTest, CentreIsUnityForEveryLawAndTheSidesCarryTheCorrection) {
  for (float law : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, -9.0f}) {
    FxRig rig(6);
    rig.set(1, 0.5f);
    rig.set(2, law);
    Stereo out = rig.run(constant(0.5f, -0.25f));
    EXPECT_NEAR(out.left[300], 0.5f, 1e-6f) << law;
    EXPECT_NEAR(out.right[300], -0.25f, 1e-6f) << law;
  }
  FxRig rig(6);
  rig.set(1, 0.0f);
  rig.set(2, 2.0f);
  Stereo out = rig.run(constant(1.0f, 1.0f));
  // The side gain is the law's gain divided by its gain at the centre, here 1 / 0.708.
  EXPECT_NEAR(out.left[300], 1.0f / decibelsToGain(-3.0f), 1e-5f);  // 1.413
  EXPECT_EQ(out.right[300], 0.0f);
}

TEST(PanTest, WithoutAnInputTheOutputIsSilent) {
  FxRig rig(6);
  rig.node()->inputs[0] = {};
  rig.set(1, 0.5f);
  Stereo out = rig.run(constant(1.0f, 1.0f));
  for (size_t j = 0; j < kFrames; ++j) ASSERT_EQ(out.left[j] + out.right[j], 0.0f);
}

TEST(StereoWidthTest, MidAndSideByWidth) {
  struct Case {
    float width;
    float left, right;  // for an input of (1, 0.5)
  };
  // Mid is 0.75 and side 0.25; the outputs are mid plus and minus 2 x width x side, so width 0.5
  // returns the input. Width 2 is limited to 1.
  const Case cases[] = {{0.0f, 0.75f, 0.75f}, {0.5f, 1.0f, 0.5f}, {1.0f, 1.25f, 0.25f}, {2.0f, 1.25f, 0.25f}};
  for (const Case& c : cases) {
    FxRig rig(8);
    rig.set(1, c.width);
    Stereo out = rig.run(constant(1.0f, 0.5f));
    EXPECT_FLOAT_EQ(out.left[300], c.left) << c.width;
    EXPECT_FLOAT_EQ(out.right[300], c.right) << c.width;
  }
}

TEST(StereoSplitTest, OutputsTheSidesApartAndSilenceWithoutInput) {
  FxRig rig(7);
  rig.run(constant(0.75f, -0.5f));
  const SignalBuffer* left = rig.node()->outputs[0];
  const SignalBuffer* right = rig.node()->outputs[1];
  ASSERT_NE(left, right);
  EXPECT_EQ(left->channel[0][10], 0.75f);
  EXPECT_EQ(left->channel[1][10], 0.0f);
  EXPECT_EQ(right->channel[0][10], 0.0f);
  EXPECT_EQ(right->channel[1][10], -0.5f);

  // The two pointers still refer to the buffers of the first run, so this also shows that a node
  // without input clears what it wrote before.
  rig.node()->inputs[0] = {};
  rig.run(constant(0.75f, -0.5f));
  for (int j = 0; j < 256; ++j)
    ASSERT_EQ(left->channel[0][j] + left->channel[1][j] + right->channel[0][j] + right->channel[1][j], 0.0f);
}

}  // namespace
