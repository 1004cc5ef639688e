/*
 * Runs a pitch-bend and a mod-wheel modulator side by side and checks that each block's signal
 * starts where the last one ended and ramps linearly to the instrument's smoothed controller
 * value.
 */
#include "synth/fx/ControllerNodes.h"

#include <gtest/gtest.h>

#include "ModulatorTestKit.h"

namespace {

constexpr int kPitchBend = 3, kModWheel = 4;

class ControllerNodesTest : public ModulatorTest {};

TEST_F(ControllerNodesTest, EachBlockRampsFromTheLastValueToTheSmoothedController) {
  create(kPitchBend, 1, {});
  create(kModWheel, 2, {});
  instrument.queueNoteOn(60, 100);
  instrument.queuePitchBend(-1.0f);
  instrument.queueModWheel(0.5f);
  float lastBend = 0.0f, lastWheel = 0.0f;  // both start at 0
  // 80 blocks of 256 samples give the smoothing about 0.46 s at 44100 Hz to come within 1e-3 of
  // both targets.
  for (int b = 0; b < 80; ++b) {
    step();
    // Built after step(), so controller holds the value this block ramps to; last is a reference,
    // so writing through the const array still updates lastBend or lastWheel.
    const struct {
      int slot;
      float controller;
      float& last;
    } nodes[] = {{1, instrument.pitchBend, lastBend}, {2, instrument.modWheel, lastWheel}};
    for (const auto& n : nodes) {
      EXPECT_EQ(modulator(n.slot)->bandwidth, 44100.0f / 256.0f);
      EXPECT_EQ(signal(n.slot).sampleAt(0), n.last) << "block " << b;
      // Halfway through, a ramp from 0 to 0.2 must read 0.1; a jump at either end would fail here.
      EXPECT_FLOAT_EQ(signal(n.slot).sampleAt(128), 0.5f * (n.last + n.controller)) << "block " << b;
      EXPECT_EQ(signal(n.slot).sampleAt(256), n.controller) << "block " << b;
      n.last = n.controller;
    }
  }
  // The controllers have settled on their targets, and the signals with them.
  EXPECT_NEAR(signal(1).sampleAt(256), -1.0f, 1e-3f);
  EXPECT_NEAR(signal(2).sampleAt(256), 0.5f, 1e-3f);
}

}  // namespace
