/*
 * Drives an equaliser node through a test rig and compares its two shelves with closed-form
 * responses, with rigs set up another way, or with stored hashes. Most tests set four parameters,
 * run an impulse and measure the left output's gain at chosen frequencies. The others feed sines,
 * noise or a constant to look at channel separation, exact output bits, note-on clearing and gain
 * glides. A rig keeps its filter state from one run to the next, so the tests that call run more
 * than once depend on the order of those calls.
 */
#include "synth/fx/Equalizer.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <complex>

#include "FxTestKit.h"

namespace {

constexpr int kEqualizerCode = 13;
constexpr size_t kFrames = 16384;

// The defaults are flat (0 dB on both shelves), so a test names only the values it changes.
// Designated initialisers must keep this declaration order.
struct Shelves {
  float lowGain = 0.0f, highGain = 0.0f, lowFrequency = 400.0f, highFrequency = 9000.0f;
};

// Gains are in dB and corners in Hz. The modulation tests number their slots in the same order as
// these parameters. Returning the rig lets a caller chain run onto it.
FxRig& configure(FxRig& rig, const Shelves& s) {
  rig.set(1, s.lowGain);
  rig.set(2, s.highGain);
  rig.set(3, s.lowFrequency);
  rig.set(4, s.highFrequency);
  return rig;
}

// Builds a new rig on each call, so no filter memory carries over between responses. Only the left
// channel is measured.
std::vector<float> impulseResponse(const Shelves& s) {
  FxRig rig(kEqualizerCode);
  return configure(rig, s).run(impulse(kFrames)).left;
}

double gainAt(const std::vector<float>& h, double f) { return decibels(magnitudeAt(h, f)); }

// Analog shelves at the bilinear-warped frequency: low (s^2 + sqrt(2B) s + B) / (s^2 +
// sqrt(2C) s + C) and high (V s^2 + sqrt(2V) s + 1) / (s^2 + sqrt(2) s + 1), a cut being
// the inverse of the boost.
double shelfReference(double f, double corner, double gainDb, bool high) {
  // Dividing by the corner's own tangent normalises s, so s = j exactly at the corner. Both
  // frequencies must stay below half the sample rate, where the tangent diverges.
  std::complex<double> s(0.0, std::tan(std::numbers::pi * f / kRate) / std::tan(std::numbers::pi * corner / kRate));
  double v = std::pow(10.0, std::abs(gainDb) / 20.0);
  std::complex<double> h = high ? (v * s * s + std::sqrt(2.0 * v) * s + 1.0) / (s * s + std::sqrt(2.0) * s + 1.0)
                                : (s * s + std::sqrt(2.0 * v) * s + v) / (s * s + std::sqrt(2.0) * s + 1.0);
  // v comes from the absolute gain, so a cut is the reciprocal of the equal boost. For a 6 dB low
  // shelf at its corner, v = 1.995 and |h| = |0.995 + 1.998j| / 1.414 = 1.578, or 3.96 dB.
  return gainDb >= 0.0 ? std::abs(h) : 1.0 / std::abs(h);
}

TEST(EqualizerTest, FlatShelvesPassTheInputUnchanged) {
  FxRig rig(kEqualizerCode);
  Stereo input = sine(1024, 997.0);
  // A different frequency on the right makes swapped or mixed channels show up.
  input.right = sine(1024, 3001.0).left;
  Stereo out = configure(rig, {}).run(input);
  for (size_t j = 0; j < input.left.size(); ++j) {
    ASSERT_NEAR(out.left[j], input.left[j], 1e-6) << j;
    ASSERT_NEAR(out.right[j], input.right[j], 1e-6) << j;
  }
}

TEST(EqualizerTest, LowShelfBoostsBelowItsCorner) {
  std::vector<float> h = impulseResponse({.lowGain = 6.0f});
  EXPECT_NEAR(gainAt(h, 20.0), 6.0, 0.05);
  // Poles at the corner, zeros at sqrt(V) times it: about +4 dB at 400 Hz.
  EXPECT_NEAR(gainAt(h, 400.0), 3.96, 0.05);
  EXPECT_NEAR(gainAt(h, 5000.0), 0.0, 0.05);
  EXPECT_NEAR(gainAt(h, 15000.0), 0.0, 0.01);
}

TEST(EqualizerTest, HighShelfCutApproachesItsGainTowardTwentyKilohertz) {
  std::vector<float> h = impulseResponse({.highGain = -15.0f});
  EXPECT_NEAR(gainAt(h, 100.0), 0.0, 0.01);
  EXPECT_NEAR(gainAt(h, 20000.0), -15.0, 0.2);
  // Starting from 0 dB requires a cut already at 2 kHz; after that each step must lie below the
  // one before.
  double previous = 0.0;
  for (double f = 2000.0; f <= 20000.0; f += 2000.0) {
    EXPECT_LT(gainAt(h, f), previous) << f;
    previous = gainAt(h, f);
  }
}

TEST(EqualizerTest, ShelvesMatchTheirAnalogPrototypes) {
  for (float gain : {-12.0f, -3.0f, 3.0f, 12.0f}) {
    std::vector<float> low = impulseResponse({.lowGain = gain, .lowFrequency = 250.0f});
    std::vector<float> high = impulseResponse({.highGain = gain, .highFrequency = 4000.0f});
    for (double f : {50.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0}) {
      EXPECT_NEAR(gainAt(low, f), decibels(shelfReference(f, 250.0, gain, false)), 0.01) << gain << " dB at " << f;
      EXPECT_NEAR(gainAt(high, f), decibels(shelfReference(f, 4000.0, gain, true)), 0.01) << gain << " dB at " << f;
    }
  }
}

TEST(EqualizerTest, ModulationAddsDecibelsAndShiftsCornersByOctaves) {
  struct Case {
    int slot;
    float amount;
    Shelves modulated, expected;
  };
  // Corner shifts multiply by 2^amount: 9000 Hz at -2 octaves gives 2250 Hz. The last two rows
  // overshoot the range, 5000 * 8 = 40000 Hz and 100 / 8 = 12.5 Hz, and expect the limits of 20000
  // and 20 Hz.
  const Case cases[] = {
      {1, 6.0f, {.lowGain = 0.0f}, {.lowGain = 6.0f}},
      {2, -9.0f, {.highGain = 3.0f}, {.highGain = -6.0f}},
      {3, 1.0f, {.lowGain = 6.0f}, {.lowGain = 6.0f, .lowFrequency = 800.0f}},  // doubles the corner
      {4, -2.0f, {.highGain = 6.0f}, {.highGain = 6.0f, .highFrequency = 2250.0f}},
      {3, 3.0f, {.lowGain = 6.0f, .lowFrequency = 5000.0f}, {.lowGain = 6.0f, .lowFrequency = 20000.0f}},
      {4, -3.0f, {.highGain = 6.0f, .highFrequency = 100.0f}, {.highGain = 6.0f, .highFrequency = 20.0f}},
  };
  for (const Case& c : cases) {
    FxRig rig(kEqualizerCode);
    configure(rig, c.modulated);
    // The curve is constantly 1, so the amount alone sets the offset.
    rig.modulate(c.slot, 3, 256, [](double) { return 1.0; }, c.amount);
    std::vector<float> h = rig.run(impulse(kFrames)).left;
    std::vector<float> expected = impulseResponse(c.expected);
    for (double f : {30.0, 200.0, 1000.0, 3000.0, 10000.0})
      EXPECT_NEAR(gainAt(h, f), gainAt(expected, f), 1e-4) << "slot " << c.slot << " at " << f;
  }
}

// The output bits are the held ones of the equaliser that designed both channels every
// segment: steady shelves, a gain moved by a curve, a corner's shift held still, a gain set
// anew half-way (the held design must give way), under both roundings.
TEST(EqualizerTest, OutputBitsAreTheHeldOnes) {
  struct Case {
    int slot;  // 0: no modulation
    int step;
    int rounding;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, 256, FE_TOWARDZERO, 0x5a9db9740016ca8dull},
      {1, 64, FE_TONEAREST, 0x5da1cc7aab2d9e7cull},
      {4, 256, FE_TOWARDZERO, 0x201462dd56f1a9feull},
      {2, 32, FE_TONEAREST, 0x2f13ab57fd6ee57bull},
  };
  Stereo input = silence(8 * 256);
  uint32_t seed = 7;
  for (size_t j = 0; j < input.left.size(); ++j) {
    // Unsigned overflow wraps by definition, so the noise is the same on every run. Reading it as
    // signed and dividing by 2^32 gives values from -0.5 to 0.5.
    seed = seed * 1234567u + 890123u;
    input.left[j] = static_cast<float>(static_cast<int32_t>(seed)) / 4294967296.0f;
    input.right[j] = static_cast<float>(0.4 * std::sin(0.03 * j));
  }
  for (const Case& c : cases) {
    // The seeds restart before the rig is built, so that each case's hash does not depend on the
    // buffers made by earlier cases.
    restartBufferSeeds();
    // Set before the rig exists, so construction, parameter setting and both runs share this
    // rounding. The input was made earlier, under the default mode, and is identical for every
    // case.
    std::fesetround(c.rounding);
    FxRig rig(kEqualizerCode);
    configure(rig, {.lowGain = -6.0f, .highGain = 4.0f, .lowFrequency = 250.0f, .highFrequency = 5000.0f});
    if (c.slot != 0)
      rig.modulate(c.slot, 3, c.step, [slot = c.slot](double t) { return slot == 4 ? 1.0 : std::sin(t / 300.0); });
    Stereo out = rig.run(input);
    // Changed on the same rig without a reset, so the second run starts from the first one's
    // filter state.
    rig.set(1, 3.0f);
    const Stereo second = rig.run(input);
    // The rounding mode belongs to the whole thread; left changed, it would leak into later cases
    // and tests.
    std::fesetround(FE_TONEAREST);
    out.left.insert(out.left.end(), second.left.begin(), second.left.end());
    out.right.insert(out.right.end(), second.right.begin(), second.right.end());
    const uint64_t hash = hashStereoBits(out);
    EXPECT_EQ(hash, c.hash) << std::hex << hash << std::dec << ": slot " << c.slot << ", step " << c.step;
  }
}

TEST(EqualizerTest, CornersStayWithinTwentyHertzAndTwentyKilohertz) {
  std::vector<float> low = impulseResponse({.lowGain = 6.0f, .lowFrequency = 1.0f});
  std::vector<float> lowLimit = impulseResponse({.lowGain = 6.0f, .lowFrequency = 20.0f});
  std::vector<float> high = impulseResponse({.highGain = 6.0f, .highFrequency = 40000.0f});
  std::vector<float> highLimit = impulseResponse({.highGain = 6.0f, .highFrequency = 20000.0f});
  for (double f : {10.0, 20.0, 100.0, 10000.0, 20000.0}) {
    EXPECT_NEAR(gainAt(low, f), gainAt(lowLimit, f), 1e-4) << f;
    EXPECT_NEAR(gainAt(high, f), gainAt(highLimit, f), 1e-4) << f;
  }
}

// A note-on starts both channels' shelves from silence (in a voice, whose graph takes
// notes): after a loud, low signal the filters' memories would ring on into the silence.
TEST(EqualizerTest, NoteOnClearsBothChannelsChains) {
  FxRig rig(kEqualizerCode, 0);
  // Both tones lie far below the 400 Hz corner, where the low shelf boosts by 12 dB, so the filter
  // memories are well filled before the note-on.
  configure(rig, {12.0f, 12.0f, 400.0f, 9000.0f});
  Stereo loud = sine(2048, 60.0, 0.9);
  loud.right = sine(2048, 45.0, 0.9).left;
  rig.run(loud);
  rig.noteOn(60);
  Stereo after = rig.run(silence(512));
  for (size_t j = 0; j < after.left.size(); ++j) {
    ASSERT_NEAR(after.left[j], 0.0f, 1e-6f) << "left " << j;
    ASSERT_NEAR(after.right[j], 0.0f, 1e-6f) << "right " << j;
  }
}

TEST(EqualizerTest, GainChangesGlideAcrossTheNextBlock) {
  // A boost switched on between blocks reaches its full level one block later.
  FxRig rig(kEqualizerCode);
  configure(rig, {});
  // One block long, so each run below advances the rig by exactly one block.
  Stereo dc = silence(256);
  std::fill(dc.left.begin(), dc.left.end(), 1.0f);
  rig.run(dc);
  rig.set(1, 6.0f);
  Stereo first = rig.run(dc);
  Stereo second = rig.run(dc);
  double full = std::pow(10.0, 6.0 / 20.0);
  EXPECT_NEAR(first.left[0], 1.0, 0.01);
  // With full = 1.995, the midpoint must lie between 1.1 and 1.895. An immediate jump would fail
  // the upper bound, and a change delayed to the next block the lower one.
  EXPECT_GT(first.left[128], 1.1);
  EXPECT_LT(first.left[128], full - 0.1);
  EXPECT_NEAR(second.left[255], full, 0.01);
}

}  // namespace
