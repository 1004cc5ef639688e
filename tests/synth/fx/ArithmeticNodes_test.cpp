#include "synth/fx/ArithmeticNodes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ModulatorTestKit.h"

namespace {

constexpr int kLFO = 0, kMix = 7, kMul = 8, kShape = 9, kGain = 10, kOffset = 11;

class ArithmeticNodesTest : public ModulatorTest {
 protected:
  // A square LFO that never moves is a constant control signal.
  void constant(int slot, float value) { create(kLFO, slot, {4, 0, 0, value}); }

  // The node's output over one block: every sample and the end value equal `expected`.
  void expectConstant(int slot, float expected, const char* what) {
    step();
    for (int t = 0; t <= 256; t += 32) EXPECT_FLOAT_EQ(signal(slot).sampleAt(t), expected) << what << " at " << t;
  }
};

TEST_F(ArithmeticNodesTest, MissingRequiredInputsLeaveTheOutputAtZero) {
  instrument.queueNoteOn(60, 100);
  constant(1, 0.5f);
  create(kOffset, 4, {0.7f});            // no input: 0, not the offset
  create(kGain, 5, {3});                 // no input
  create(kShape, 6, {0.9f});             // no input
  create(kMul, 7, {});                   // input 0 only
  wire(1, 7, 0);
  create(kMul, 8, {});                   // input 1 only
  wire(1, 8, 1);
  create(kMix, 9, {3, 2});               // input 1 only
  wire(1, 9, 1);
  create(kMix, 10, {3, 2});              // input 0 only
  wire(1, 10, 0);
  create(kMix, 11, {3, 2});              // none
  create(kOffset, 12, {0.7f});           // reads a higher slot: unconnected
  constant(13, 1.0f);
  wire(13, 12, 0);
  step();
  const struct {
    int slot;
    float expected;
    const char* what;
  } cases[] = {{4, 0.0f, "offset without input"}, {5, 0.0f, "gain without input"},
               {6, 0.0f, "shape without input"},  {7, 0.0f, "mul with input 0 only"},
               {8, 0.0f, "mul with input 1 only"}, {9, 1.0f, "mix of input 1 only"},
               {10, 1.5f, "mix of input 0 only"}, {11, 0.0f, "mix without inputs"},
               {12, 0.0f, "offset reading a higher slot"}};
  for (const auto& c : cases) {
    for (int t = 0; t <= 256; t += 32) EXPECT_EQ(signal(c.slot).sampleAt(t), c.expected) << c.what << " at " << t;
  }
}

TEST_F(ArithmeticNodesTest, ConnectedNodesComputeTheirFunctionOfTheInputs) {
  instrument.queueNoteOn(60, 100);
  constant(1, 0.5f);
  constant(2, -0.25f);
  create(kOffset, 4, {0.7f});
  wire(1, 4, 0);
  create(kGain, 5, {3});
  wire(2, 5, 0);
  create(kMul, 6, {});
  wire(1, 6, 0);
  wire(2, 6, 1);
  create(kMix, 7, {3, 2});
  wire(1, 7, 0);
  wire(2, 7, 1);
  expectConstant(4, 1.2f, "offset");
  expectConstant(5, -0.75f, "gain");
  expectConstant(6, -0.125f, "mul");
  expectConstant(7, 1.0f, "mix");
}

TEST_F(ArithmeticNodesTest, ShapeBendsTowardOrAwayFromTheLimits) {
  const struct {
    float bend, x, expected;
  } cases[] = {
      {0.5f, 0.3f, 0.3f},    {0.5f, -0.4f, -0.4f},  // k = -1: the identity
      {1.0f, 0.3f, 1.0f},    {1.0f, -0.3f, -1.0f},  // k = 0: every value jumps to +-1
      {1.0f, 0.0f, 0.0f},                           // ... except 0, which stays 0
      {0.75f, 0.5f, 0.75f},  {0.75f, -0.5f, -0.75f},
      {0.25f, 0.5f, 0.25f},  {0.25f, -0.5f, -0.25f},
      {0.9f, 1.5f, 1.0f},    {0.9f, -2.0f, -1.0f},  // limited to -1 ... 1
  };
  instrument.queueNoteOn(60, 100);
  int slot = 0;
  for (const auto& c : cases) {
    constant(slot, c.x);
    create(kShape, slot + 1, {c.bend});
    wire(slot, slot + 1, 0);
    slot += 2;
  }
  step();
  slot = 0;
  for (const auto& c : cases) {
    float y = signal(slot + 1).sampleAt(100);
    EXPECT_NEAR(y, c.expected, 1e-6f) << "bend " << c.bend << " x " << c.x;
    slot += 2;
  }
}

TEST_F(ArithmeticNodesTest, ResolutionFollowsTheInputsAndDoublesForProductsAndBends) {
  instrument.queueNoteOn(60, 100);
  create(kLFO, 1, {2, 0, 40, 1});   // rising saw at 40 Hz: bandwidth 640, step 64
  create(kLFO, 2, {2, 0, 10, 1});   // bandwidth 160, one point per block
  create(kGain, 3, {2});
  wire(1, 3, 0);
  create(kMul, 4, {});
  wire(2, 4, 0);
  wire(1, 4, 1);
  create(kShape, 5, {0.5f});
  wire(2, 5, 0);
  create(kMix, 6, {1, 1});
  wire(2, 6, 1);
  step();
  EXPECT_EQ(modulator(3)->bandwidth, 640.0f);
  EXPECT_EQ(signal(3).step, 64);
  EXPECT_EQ(modulator(4)->bandwidth, 1280.0f);
  EXPECT_EQ(signal(4).step, 32);
  EXPECT_EQ(modulator(5)->bandwidth, 320.0f);
  EXPECT_EQ(signal(5).step, 128);
  EXPECT_EQ(modulator(6)->bandwidth, 160.0f);
  EXPECT_EQ(signal(6).step, 256);

  // Each point samples the inputs where it lies; the product is exact there.
  const SignalBuffer& saw40 = signal(1);
  const SignalBuffer& saw10 = signal(2);
  for (int t = 0; t <= 256; t += 32) {
    EXPECT_FLOAT_EQ(signal(3).sampleAt(t), 2.0f * saw40.sampleAt(t)) << t;
    EXPECT_FLOAT_EQ(signal(4).sampleAt(t), saw10.sampleAt(t) * saw40.sampleAt(t)) << t;
  }
}

TEST_F(ArithmeticNodesTest, InstrumentLevelResultsReachVoiceModulators) {
  instrument.queueNoteOn(60, 100);
  constant(2, 0.5f);
  create(kOffset, 20, {0.25f});  // in every voice, reading the instrument's modulator
  wire(2, 20, 0);
  expectConstant(20, 0.75f, "voice offset");
}

}  // namespace
