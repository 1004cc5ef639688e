#include "synth/fx/Delay.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "FxTestKit.h"

namespace {

constexpr int kDelayCode = 10;
constexpr float kSilent = -200.0f;  // dB: 1e-10

// By default division 0 selects the free time of 0.1 s (4410 samples), with the wet level at 0 dB
// and dry and feedback at 10^-10. What remains is one clean echo, so a test names only the values
// it studies.
struct Echo {
  int division = 0;
  float time = 0.1f, feedback = kSilent, dry = kSilent, wet = 0.0f;
  int routing = 0;
};

// Writes parameters 1 to 6 and leaves the filter parameters 7 to 10 untouched. A later set on the
// same rig overrides a value given here.
FxRig& configure(FxRig& rig, const Echo& e) {
  rig.set(1, static_cast<float>(e.division));
  rig.set(2, e.time);
  rig.set(3, e.feedback);
  rig.set(4, e.dry);
  rig.set(5, e.wet);
  rig.set(6, static_cast<float>(e.routing));
  return rig;
}

TEST(DelayTest, DelayTimeFollowsTheTempoDivisionOrTheFreeTime) {
  struct Case {
    float division, time, beatsPerSecond, delaySlot;
    double frames;  // delay in samples
  };
  const Case cases[] = {
      {3.0f, 0.0f, 2.0f, 0.0f, 5512.5},       // 4 / (16 * 2) s = 0.125 s; the half sample is interpolated
      {5.0f, 0.0f, 2.0f, 0.0f, 22050.0},      // value 4: one beat
      {0.0f, 0.1f, 2.0f, 0.0f, 4410.0},       // free time
      {-3.0f, 0.1f, 2.0f, 0.0f, 4410.0},      // below the table: free time
      {30.0f, 0.0f, 8.0f, 0.0f, 132299.96875},  // above: the last division, 4 / (0.1666667 * 8) s in floats
      {0.0f, 0.1f, 2.0f, 0.05f, 6615.0},      // modulation slot 1 adds seconds
  };
  for (const Case& c : cases) {
    FxRig rig(kDelayCode);
    rig.instrument.beatsPerSecond = c.beatsPerSecond;
    configure(rig, {.time = c.time, .dry = 0.0f});
    rig.set(1, c.division);
    // The curve is constantly 1, so the amount alone is the offset: 0.05 s adds 2205 samples to
    // 4410. With 0 no modulator is placed, and the other cases run unmodulated.
    if (c.delaySlot != 0.0f) rig.modulate(1, 3, 256, [](double) { return 1.0; }, c.delaySlot);
    // 512 more frames keep whole + 1 in range yet end before a second repeat, as the shortest
    // delay is 4410 samples.
    size_t frames = static_cast<size_t>(c.frames) + 512;
    Stereo out = rig.run(impulse(frames));
    size_t whole = static_cast<size_t>(c.frames);
    // Linear interpolation splits the echo over two neighbours: 5512.5 gives 0.5 and 0.5, while
    // 132299.96875 gives 0.03125 at 132299 and 0.96875 at 132300.
    double fraction = c.frames - whole;
    EXPECT_NEAR(out.left[0], 1.0f, 1e-6) << "dry";
    EXPECT_NEAR(out.left[whole], 1.0 - fraction, 2e-3) << c.division << " " << c.time;
    EXPECT_NEAR(out.left[whole + 1], fraction, 2e-3) << c.division << " " << c.time;
    EXPECT_NEAR(out.right[whole], 1.0 - fraction, 2e-3);
    // Nothing else: before the first echo the ring's zeroed end is read.
    double rest = 0.0;
    for (size_t j = 1; j < frames; ++j)
      if (j != whole && j != whole + 1) rest += std::abs(out.left[j]);
    EXPECT_LT(rest, 1e-3);
  }
}

TEST(DelayTest, FeedbackInDecibelsPerSecondSetsTheDecayOfEachRepeat) {
  for (float feedback : {-6.0f, -20.0f}) {
    FxRig rig(kDelayCode);
    configure(rig, {.time = 0.5f, .feedback = feedback});
    Stereo out = rig.run(impulse(5 * 22050 + 256));
    // The feedback is a rate per second, so the loss per repeat scales with the delay time. At -20
    // dB/s and 0.5 s it is -10 dB, a factor of 0.316. The first repeat has not lost anything yet,
    // hence the exponent k - 1 below.
    double perRepeat = std::pow(10.0, 0.5 * feedback / 20.0);  // -3 dB per repeat at -6 dB/s
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(out.left[k * 22050], std::pow(perRepeat, k - 1), 1e-4) << feedback << " repeat " << k;
  }
}

TEST(DelayTest, RoutingModesPlaceTheRepeats) {
  struct Case {
    float routing;
    bool mono;  // else the impulse is on the left only
    const char* sides;  // channel of repeats 1, 2, 3
    // Level of each repeat. A mono impulse of 1 on both channels is expected at 1.41421, which is
    // (1 + 1) / sqrt(2); a one-sided impulse keeps its level.
    double first;
  };
  const Case cases[] = {
      {0.0f, false, "LLL", 1.0},    {1.0f, false, "RLR", 1.0},    {2.0f, true, "LRL", 1.41421},
      {3.0f, true, "RLR", 1.41421}, {7.0f, true, "RLR", 1.41421}, {-2.0f, false, "LLL", 1.0},
  };
  for (const Case& c : cases) {
    FxRig rig(kDelayCode);
    // Feedback of 0 dB per second means no decay, so all three repeats can be compared with the
    // same level.
    configure(rig, {.time = 0.1f, .feedback = 0.0f});
    rig.set(6, c.routing);
    Stereo out = rig.run(impulse(4 * 4410 + 256, 1.0f, c.mono ? 1.0f : 0.0f));
    for (int k = 1; k <= 3; ++k) {
      bool left = c.sides[k - 1] == 'L';
      const std::vector<float>& on = left ? out.left : out.right;
      const std::vector<float>& off = left ? out.right : out.left;
      EXPECT_NEAR(on[k * 4410], c.first, 1e-4) << "routing " << c.routing << " repeat " << k;
      EXPECT_LT(std::abs(off[k * 4410]), 1e-6) << "routing " << c.routing << " repeat " << k;
    }
  }
}

TEST(DelayTest, FeedbackFiltersShapeEveryRepeatOnceMore) {
  struct Case {
    float highPass, highCutoff, lowPass, lowCutoff;
    int highOrder, lowOrder;  // 0: off
  };
  const Case cases[] = {
      {2.0f, 60.0f, 0.0f, 0.0f, 2, 0},    // 261.6 Hz second-order high-pass
      {0.0f, 0.0f, 1.0f, 84.0f, 0, 1},    // 1046.5 Hz first-order low-pass
      {1.0f, 48.0f, 2.0f, 96.0f, 1, 2},   // both
      {5.0f, 60.0f, -1.0f, 84.0f, 2, 0},  // outside 0 ... 2: the nearest mode
  };
  const size_t d = 11025;  // 0.25 s
  for (const Case& c : cases) {
    FxRig rig(kDelayCode);
    // With no feedback decay, only the filters change the level from one repeat to the next. The
    // dry signal is on so that sample 0 can show that it bypasses them.
    configure(rig, {.time = 0.25f, .feedback = 0.0f, .dry = 0.0f});
    rig.set(7, c.highPass);
    rig.set(8, c.highCutoff);
    rig.set(9, c.lowPass);
    rig.set(10, c.lowCutoff);
    Stereo out = rig.run(impulse(3 * d + 256));
    EXPECT_NEAR(out.left[0], 1.0f, 1e-6) << "the dry signal is not filtered";
    // Cutoffs are note numbers with 69 at 440 Hz. For a filter that is off the result goes unused,
    // since its order is 0.
    double highFrequency = 440.0 * std::pow(2.0, (c.highCutoff - 69.0) / 12.0);
    double lowFrequency = 440.0 * std::pow(2.0, (c.lowCutoff - 69.0) / 12.0);
    for (double f : {65.0, 130.0, 261.6, 523.0, 1046.5, 4186.0}) {
      double once = 1.0;
      if (c.highOrder) once *= butterworthHighPass(f, highFrequency, c.highOrder);
      if (c.lowOrder) once *= butterworthLowPass(f, lowFrequency, c.lowOrder);
      // Single-precision coefficients leave a floor near -80 dB; stay well above it.
      for (int k = 1; k <= 2 && k * decibels(once) > -40.0; ++k)
        EXPECT_NEAR(decibels(magnitudeAt(out.left, f, k * d, (k + 1) * d)), k * decibels(once), 0.02)
            << "high " << c.highPass << " low " << c.lowPass << " repeat " << k << " at " << f << " Hz";
    }
  }
}

// The output bits are the held ones of the delay that ran its feedback filters one after
// the other: each filter alone and both (one and two sections each), the routings, under
// both roundings, over a noisy input and several repeats.
TEST(DelayTest, OutputBitsAreTheHeldOnes) {
  struct Case {
    float highPass, lowPass;
    int routing;
    int rounding;
    uint64_t hash;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0, FE_TONEAREST, 0x9841f067322e2cf9ull},  {0.0f, 2.0f, 1, FE_TOWARDZERO, 0x490be0fe286cb169ull},
      {1.0f, 2.0f, 2, FE_TOWARDZERO, 0x57f4e048defde913ull}, {2.0f, 1.0f, 3, FE_TONEAREST, 0x32a97a44c14478d2ull},
      {2.0f, 2.0f, 2, FE_TONEAREST, 0xbfe429f462214496ull},
  };
  Stereo input = silence(12 * 256);
  uint32_t seed = 5;
  for (size_t j = 0; j < 1024; ++j) {
    seed = seed * 1234567u + 890123u;
    input.left[j] = static_cast<float>(static_cast<int32_t>(seed)) / 4294967296.0f;
    input.right[j] = static_cast<float>(0.3 * std::sin(0.05 * j));
  }
  for (const Case& c : cases) {
    restartBufferSeeds();
    std::fesetround(c.rounding);
    FxRig rig(kDelayCode);
    configure(rig, {.time = 0.02f, .feedback = -3.0f, .dry = -6.0f, .routing = c.routing});
    rig.set(7, c.highPass);
    rig.set(8, 50.0f);
    rig.set(9, c.lowPass);
    rig.set(10, 90.0f);
    const Stereo out = rig.run(input);
    std::fesetround(FE_TONEAREST);
    const uint64_t hash = hashStereoBits(out);
    EXPECT_EQ(hash, c.hash) << std::hex << hash << std::dec << ": high-pass " << c.highPass << ", low-pass "
                            << c.lowPass << ", routing " << c.routing;
  }
}

TEST(DelayTest, LevelsAndTheirModulationInDecibels) {
  FxRig rig(kDelayCode);
  configure(rig, {.time = 0.1f, .dry = -6.0f, .wet = 0.0f});
  // Modulation slots are numbered one below their parameters here: slot 4 moves parameter 5 (wet)
  // and slot 3 moves parameter 4 (dry). The two curves need modulator slots of their own, 3 and 4.
  rig.modulate(4, 3, 256, [](double) { return 1.0; }, -12.0f);  // wet to -12 dB
  rig.modulate(3, 4, 256, [](double) { return 1.0; }, 6.0f);    // dry back to 0 dB
  // The impulse is on sample 0, so the dry check also requires the modulated level to apply from
  // the very first sample.
  Stereo out = rig.run(impulse(4410 + 256));
  EXPECT_NEAR(out.left[0], 1.0, 1e-5);
  EXPECT_NEAR(out.left[4410], std::pow(10.0, -12.0 / 20.0), 1e-5);
}

TEST(DelayTest, RepeatsCarryOnAcrossTheRingsWrapAndANoteOn) {
  // The ring holds 2^19 samples; an impulse just before the end echoes past the wrap.
  FxRig rig(kDelayCode, 0);
  configure(rig, {.time = 0.5f, .feedback = -6.0f});
  // The impulse is at 523288 and its first echo at 545338, beyond the ring's 524288 samples.
  const size_t start = 524288 - 1000;
  Stereo input = silence(start + 3 * 22050 + 256);
  input.left[start] = 1.0f;
  rig.source->signal = input;
  Stereo out = silence(input.left.size());
  // Gives block 2141, which begins at 548096, after the first echo at 545338 and before the second
  // at 567388. The note therefore starts while the pending repeat exists only in the ring.
  const size_t noteBlock = (start + 22050 + 3000) / 256;  // between the first and the second repeat
  for (size_t b = 0; b * 256 < input.left.size(); ++b) {
    if (b == noteBlock) rig.noteOn(60);
    // Same order as in FxRig::run, modulation before audio. The song position stays put, which the
    // free delay time does not depend on.
    rig.instrument.modulationGraph.process();
    rig.audioGraph().process();
    const SignalBuffer* block = rig.audioGraph().outputNode()->outputs[0];
    // The input is not a whole number of blocks, so the second bound cuts off the last one.
    for (size_t j = 0; j < 256 && b * 256 + j < out.left.size(); ++j) out.left[b * 256 + j] = block->channel[0][j];
  }
  EXPECT_NEAR(out.left[start + 22050], 1.0, 1e-4);
  // -6 dB/s over 0.5 s is -3 dB per repeat; a ring cleared by the note would leave silence here.
  EXPECT_NEAR(out.left[start + 2 * 22050], std::pow(10.0, -3.0 / 20.0), 1e-4);
  EXPECT_NEAR(out.left[start + 3 * 22050], std::pow(10.0, -6.0 / 20.0), 1e-4);
}

}  // namespace
