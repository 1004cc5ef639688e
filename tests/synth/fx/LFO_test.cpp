#include "synth/fx/LFO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ModulatorTestKit.h"

namespace {

constexpr int kLFO = 0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A rate that takes exactly 32 blocks per cycle.
constexpr float kRate32Blocks = 44100.0f / 256.0f / 32.0f;

// The waveforms as functions of the cycle position u in [0, 1).
double expectedWaveform(int waveform, double u) {
  switch (waveform) {
    case 0:
      return 0.5 - 0.5 * std::cos(kTwoPi * u);
    case 1:
      return u <= 0.5 ? 2.0 * u : 2.0 - 2.0 * u;
    case 2:
      return u;
    case 3:
      return 1.0 - u;
    case 4:
      return u < 0.5 ? 1.0 : 0.0;
    default:
      return u < 0.5 ? 0.0 : 1.0;
  }
}

class LFOTest : public ModulatorTest {
 protected:
  // The signal at the start of each of the next `blocks` blocks.
  std::vector<float> blockStarts(int slot, int blocks) {
    std::vector<float> values;
    for (int b = 0; b < blocks; ++b) {
      step();
      values.push_back(signal(slot).sampleAt(0));
    }
    return values;
  }
};

TEST_F(LFOTest, EveryWaveformOverOneCycleOfAVoiceLFO) {
  for (int waveform = 0; waveform <= 5; ++waveform) {
    create(kLFO, 20 + waveform, {float(waveform), 0, kRate32Blocks, 0.8f});
  }
  instrument.queueNoteOn(60, 100);
  for (int b = 0; b < 64; ++b) {
    step();
    double u = std::fmod(b / 32.0, 1.0);
    for (int waveform = 0; waveform <= 5; ++waveform) {
      float y = signal(20 + waveform).sampleAt(0);
      // The squares switch at half a cycle, where the accumulated phase may fall either side.
      if (waveform >= 4 && b % 16 == 0 && b % 32 != 0) continue;
      EXPECT_NEAR(y, 0.8 * expectedWaveform(waveform, u), 1e-4) << "waveform " << waveform << " block " << b;
    }
  }
  // The raised cosine starts each note at 0 and peaks half a cycle later.
  instrument.queueNoteOn(60, 100);
  std::vector<float> starts = blockStarts(20, 17);
  EXPECT_EQ(starts[0], 0.0f);
  EXPECT_NEAR(starts[16], 0.8f, 1e-6f);
}

TEST_F(LFOTest, PhaseOffsetInDegrees) {
  create(kLFO, 20, {4, 0, kRate32Blocks, 1, 180});  // high-first square, half a cycle on
  create(kLFO, 21, {2, 0, kRate32Blocks, 1, 90});   // rising saw, a quarter on
  instrument.queueNoteOn(60, 100);
  std::vector<float> square = blockStarts(20, 32);
  EXPECT_EQ(square[0], 0.0f);  // starts low
  EXPECT_EQ(square[15], 0.0f);
  EXPECT_EQ(square[17], 1.0f);
  EXPECT_NEAR(signal(21).sampleAt(0), std::fmod(0.25 + 31 / 32.0, 1.0), 1e-4);
}

TEST_F(LFOTest, TempoDivisionSetsTheRate) {
  // Division 7 (one cycle per four beats) at two beats per second: 0.5 Hz.
  create(kLFO, 20, {2, 7, 100, 1});
  instrument.queueNoteOn(60, 100);
  std::vector<float> starts = blockStarts(20, 1100);
  std::vector<int> wraps;
  for (size_t b = 1; b < starts.size(); ++b)
    if (starts[b] < starts[b - 1]) wraps.push_back(static_cast<int>(b));
  ASSERT_EQ(wraps.size(), 3u);
  EXPECT_NEAR(wraps[1] - wraps[0], 2.0 * 44100 / 256, 1.0);
  EXPECT_NEAR(wraps[2] - wraps[1], 2.0 * 44100 / 256, 1.0);
}

TEST_F(LFOTest, InstrumentLevelLFOStaysLockedToTheSongBeat) {
  // Division 5 (four cycles per four beats) restarts on every beat, also while input 0
  // bends its rate inside each block.
  create(kLFO, 1, {4, 0, 0, 1});           // constant 1
  create(kLFO, 3, {2, 5, 0, 1, 0, 30});    // rising saw, rate depth 30 Hz
  wire(1, 3, 0);
  create(kLFO, 4, {2, 5, 0, 1});           // the same without modulation
  instrument.queueNoteOn(60, 100);
  for (int b = 0; b < 200; ++b) {
    float beat = instrument.songBeat;
    step();
    double expected = beat - std::floor(beat);
    EXPECT_NEAR(signal(3).sampleAt(0), expected, 1e-4) << "block " << b;
    EXPECT_NEAR(signal(4).sampleAt(0), expected, 1e-4) << "block " << b;
    // Inside a block the saw ramps toward the next block's start, unless it wraps there.
    if (expected + 2.0 * 256 / 44100 < 1.0) {
      EXPECT_NEAR(signal(4).sampleAt(128), expected + 2.0 * 128 / 44100, 1e-4) << "block " << b;
    }
  }
}

TEST_F(LFOTest, AmplitudeInputFollowsItsDepth) {
  const struct {
    float depth, input, expected;
  } cases[] = {{0.0f, 0.25f, 0.6f}, {1.0f, 0.25f, 0.15f}, {0.5f, 0.25f, 0.375f}, {1.0f, 0.0f, 0.0f}};
  instrument.queueNoteOn(60, 100);
  int slot = 20;
  for (const auto& c : cases) {
    create(kLFO, slot, {4, 0, 0, c.input});  // constant input
    create(kLFO, slot + 1, {4, 0, 0, 0.6f, 0, 0, c.depth});
    wire(slot, slot + 1, 1);
    slot += 2;
  }
  step();
  slot = 20;
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(signal(slot + 1).sampleAt(64), c.expected) << "depth " << c.depth;
    slot += 2;
  }
}

TEST_F(LFOTest, PhaseInputShiftsTheCycle) {
  create(kLFO, 20, {4, 0, 0, 0.25f});               // constant 0.25
  create(kLFO, 21, {2, 0, 0, 1, 0, 0, 0, 1});       // still saw, one cycle per unit of input 2
  create(kLFO, 22, {2, 0, 0, 1, 0, 0, 0, -2});      // half a cycle back
  wire(20, 21, 2);
  wire(20, 22, 2);
  instrument.queueNoteOn(60, 100);
  step();
  EXPECT_NEAR(signal(21).sampleAt(0), 0.25f, 1e-6f);
  EXPECT_NEAR(signal(22).sampleAt(256), 0.5f, 1e-6f);
}

TEST_F(LFOTest, ResolutionFollowsTheRateAndTheModulatingInputs) {
  create(kLFO, 20, {0, 0, 10, 1});          // 10 Hz: bandwidth 160, 44100/160 = 275: step 256
  create(kLFO, 21, {0, 0, 40, 1});          // 640 Hz: step 64
  create(kLFO, 22, {0, 0, 1, 1});           // raised to 4 x 640 by input 0: step 16
  wire(21, 22, 0);
  create(kLFO, 23, {0, 0, 1, 1});           // raised by input 2 the same way
  wire(21, 23, 2);
  create(kLFO, 24, {0, 0, 1, 1});           // input 1 leaves it at 16 Hz
  wire(21, 24, 1);
  create(kLFO, 25, {0, 0, 0, 1});           // rate 0: one point per block
  create(kLFO, 26, {0, 0, 1e-9f, 1});       // a quotient beyond the integer range: the same
  instrument.queueNoteOn(60, 100);
  step();
  const struct {
    int slot;
    float bandwidth;
    int step;
  } cases[] = {{20, 160, 256}, {21, 640, 64}, {22, 2560, 16}, {23, 2560, 16},
               {24, 16, 256},  {25, 0, 256},  {26, 1.6e-8f, 256}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(modulator(c.slot)->bandwidth, c.bandwidth) << "slot " << c.slot;
    EXPECT_EQ(signal(c.slot).step, c.step) << "slot " << c.slot;
  }
}

TEST_F(LFOTest, WaveformsAndDivisionsOutsideTheirRangeTakeTheNearest) {
  const struct {
    float waveform, division;
    int sameAsWaveform, sameAsDivision;
  } cases[] = {{9, 0, 5, 0}, {-2, 0, 0, 0}, {3.7f, 0, 3, 0}, {2, 40, 2, 19}, {2, -1, 2, 0}};
  instrument.queueNoteOn(60, 100);
  int slot = 16;
  for (const auto& c : cases) {
    create(kLFO, slot, {c.waveform, c.division, kRate32Blocks, 1, 45});
    create(kLFO, slot + 1, {float(c.sameAsWaveform), float(c.sameAsDivision), kRate32Blocks, 1, 45});
    slot += 2;
  }
  for (int b = 0; b < 40; ++b) {
    step();
    for (int s = 16; s < slot; s += 2)
      for (int t = 0; t <= 256; t += 64) ASSERT_EQ(signal(s).sampleAt(t), signal(s + 1).sampleAt(t)) << s;
  }
}

}  // namespace

// A rate or a phase offset far past any turn (once an endless subtraction loop) still
// gives values of the waveform: within 0 ... amplitude, and a rising saw, not a constant.
TEST_F(LFOTest, HugeRatesAndPhasesStayOnTheWaveform) {
  create(kLFO, 20, {2, 0, 1e9f, 1});         // rising saw at 1 GHz
  create(kLFO, 21, {2, 0, 0.25f, 1, 1e12f});  // a phase offset of 1e12 degrees
  create(kLFO, 22, {0, 0, 0, 1, -1e12f});     // and as far back
  instrument.queueNoteOn(60, 100);
  for (int slot : {20, 21, 22}) {
    float low = 1.0f, high = 0.0f;
    for (int b = 0; b < 8; ++b) {
      step();
      for (int t = 0; t <= 256; t += 16) {
        const float y = signal(slot).sampleAt(t);
        low = std::min(low, y);
        high = std::max(high, y);
      }
    }
    EXPECT_GE(low, 0.0f) << "slot " << slot;
    EXPECT_LE(high, 1.0f) << "slot " << slot;
    if (slot == 20) {
      EXPECT_GT(high - low, 0.5f) << "the saw still runs through its cycle";
    }
  }
}
