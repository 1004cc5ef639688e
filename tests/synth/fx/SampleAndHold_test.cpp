#include "synth/fx/SampleAndHold.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "ModulatorTestKit.h"

namespace {

constexpr int kLFO = 0, kSampleAndHold = 2;

class SampleAndHoldTest : public ModulatorTest {
 protected:
  // Blocks (counted from 0) in which the signal of a slot changes, over `blocks` blocks.
  std::vector<int> changeBlocks(int slot, int blocks) {
    std::vector<int> changes;
    for (int b = 0; b < blocks; ++b) {
      step();
      if (signal(slot).sampleAt(0) != signal(slot).sampleAt(256)) changes.push_back(b);
    }
    return changes;
  }
};

// The generator's steps from the node's initial seed, mapped to [-1, 1).
std::vector<float> noiseSequence(int n) {
  uint32_t seed = 0xCE2A1CCAu;
  std::vector<float> values;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1234567u + 890123u;
    values.push_back(std::bit_cast<float>((seed & 0x7FFFFFu) | 0x40000000u) - 3.0f);
  }
  return values;
}

TEST_F(SampleAndHoldTest, WithoutSourceItHoldsNoiseValuesFromTheFirstBlockOfANote) {
  create(kSampleAndHold, 20, {0, 10, 1});  // free rate 10 Hz, amount 1
  instrument.queueNoteOn(60, 100);
  const std::vector<float> noise = noiseSequence(12);
  step();
  EXPECT_EQ(signal(20).sampleAt(0), noise[0]);

  // Later values follow the generator, one per wrap of the phase, each as a ramp over its block.
  std::vector<float> held = {noise[0]};
  for (int b = 1; b < 173; ++b) {
    step();
    float start = signal(20).sampleAt(0), end = signal(20).sampleAt(256);
    EXPECT_EQ(start, held.back()) << "block " << b;
    if (end != start) {
      EXPECT_FLOAT_EQ(signal(20).sampleAt(128), 0.5f * (start + end));
      held.push_back(end);
    }
  }
  // 10 Hz over a little more than one second (173 blocks): ten new values after the first.
  ASSERT_EQ(held.size(), 11u);
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i], noise[i]);
    EXPECT_GE(held[i], -1.0f);
    EXPECT_LT(held[i], 1.0f);
  }
}

TEST_F(SampleAndHoldTest, AmountScalesAndANoteRestartsThePhase) {
  create(kSampleAndHold, 20, {0, 3, 0.5f});  // 3 Hz: a new value every 57.4 blocks
  instrument.queueNoteOn(60, 100);
  const std::vector<float> noise = noiseSequence(3);
  step();
  EXPECT_EQ(signal(20).sampleAt(0), 0.5f * noise[0]);
  for (int b = 0; b < 40; ++b) step();
  // Retriggering takes the next value at once and restarts the cycle from there.
  instrument.queueNoteOn(60, 100);
  step();
  EXPECT_EQ(signal(20).sampleAt(0), 0.5f * noise[1]);
  std::vector<int> changes = changeBlocks(20, 60);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), 56);  // the 58th block of the new note
}

TEST_F(SampleAndHoldTest, TempoDivisionSetsTheRate) {
  // Division 5 (4 cycles per four beats) at 120 beats per minute: 2 Hz.
  create(kSampleAndHold, 20, {5, 100, 1});
  instrument.queueNoteOn(60, 100);
  std::vector<int> changes = changeBlocks(20, 350);
  EXPECT_EQ(modulator(20)->bandwidth, 32.0f);
  ASSERT_EQ(changes.size(), 4u);  // two seconds
  EXPECT_NEAR(changes[1] - changes[0], 44100.0 / 2 / 256, 1.0);
}

TEST_F(SampleAndHoldTest, DivisionsOutsideTheTableTakeTheNearestIndex) {
  const struct {
    float division;
    float bandwidth;
  } cases[] = {
      {25.0f, 0.1666667f * 2.0f * 0.25f * 16.0f},  // 19
      {19.9f, 0.1666667f * 2.0f * 0.25f * 16.0f},  // truncated to 19
      {-3.0f, 7.0f * 16.0f},                       // 0: the free rate
  };
  create(kSampleAndHold, 20, {0, 7, 1});
  instrument.queueNoteOn(60, 100);
  for (const auto& c : cases) {
    set(20, 1, c.division);
    set(20, 2, 7.0f);
    step();
    EXPECT_FLOAT_EQ(modulator(20)->bandwidth, c.bandwidth) << c.division;
  }
}

TEST_F(SampleAndHoldTest, SamplesItsSourceAtTheStartOfTheTriggeringBlock) {
  create(kLFO, 17, {2, 0, 1.3f, 1});  // rising saw, 1.3 Hz, one point per block
  create(kSampleAndHold, 20, {0, 4, 2});
  wire(17, 20, 0);
  instrument.queueNoteOn(60, 100);
  step();
  EXPECT_EQ(signal(20).sampleAt(0), 2.0f * signal(17).sampleAt(0));
  int changes = 0;
  for (int b = 0; b < 100; ++b) {
    step();
    if (signal(20).sampleAt(256) != signal(20).sampleAt(0)) {
      EXPECT_EQ(signal(20).sampleAt(256), 2.0f * signal(17).sampleAt(0)) << "block " << b;
      ++changes;
    }
  }
  EXPECT_EQ(changes, 2);  // 4 Hz over 100 blocks (0.58 s)
}

TEST_F(SampleAndHoldTest, InstrumentLevelNodesFollowTheSongPosition) {
  // Two instruments of one song with the same division change value in the same blocks,
  // though the second starts playing later. Voice-level nodes would follow their notes.
  create(kSampleAndHold, 3, {4, 0, 1});  // 8 per four beats: every 0.25 s
  instrument.queueNoteOn(60, 100);

  Instrument second;
  second.setSampleRate(44100.0f);
  second.setBlockSize(256);
  second.beatsPerSecond = 2.0f;
  second.queueNodeCommand(createCommand(1, 4, 0));
  second.queueNodeCommand(createCommand(2, 2, 3));
  second.queueParameter(2003010, 4);
  second.queueParameter(2003030, 1);
  second.drainCommands();
  for (const auto& voice : second.voices) {
    voice->audioGraph.place(new ConstantSource(0, 1.0f, voice.get()), 0);
    voice->audioGraph.place(new ScalePass(32), 32);
  }
  second.queueNodeCommand(connectCommand(0, 0, 0, 32, 0));

  Instrument* players[] = {&instrument, &second};
  const SignalBuffer& a = *instrument.modulationGraph.slots[3]->outputs[0];
  const SignalBuffer& s = *second.modulationGraph.slots[3]->outputs[0];
  // The value changes at block boundaries: a block starts away from the last one's end.
  std::vector<int> firstChanges, secondChanges;
  float lastA = 0.0f, lastS = 0.0f;
  for (int b = 0; b < 300; ++b) {
    if (b == 37) second.queueNoteOn(64, 100);
    renderMixedBlock(players, 2, block, 1.0f, samples);
    EXPECT_EQ(a.sampleAt(0), a.sampleAt(256));
    if (a.sampleAt(0) != lastA) firstChanges.push_back(b);
    if (b > 37 && s.sampleAt(0) != lastS) secondChanges.push_back(b);
    lastA = a.sampleAt(256);
    lastS = s.sampleAt(256);
  }
  ASSERT_GE(firstChanges.size(), 6u);
  std::vector<int> firstAfter;
  for (int b : firstChanges)
    if (b > 37) firstAfter.push_back(b);
  EXPECT_EQ(secondChanges, firstAfter);
  // A quarter second is 43.07 blocks.
  EXPECT_NEAR(firstChanges[2] - firstChanges[1], 43.07, 1.0);
}

}  // namespace
