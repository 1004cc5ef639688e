#include <gtest/gtest.h>
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "base/Noise.h"
#include "synth/Instrument.h"
#include "synth/ParameterId.h"
#include "synth/SynthTestNodes.h"
#include "synth/Voice.h"
#include "synth/WavetableOscillator.h"
#include "synth/fx/FxTestKit.h"

namespace {

// One WavetableOscillator as the voice output (slot 32) of every voice, built and set
// through the commands a song uses; blocks are rendered through voice 0's audio graph.
class WavetableOscillatorTest : public ::testing::Test {
 protected:
  WavetableOscillatorTest() {
    instrument.setSampleRate(44100.0f);
    instrument.setBlockSize(256);
    instrument.queueNodeCommand(createCommand(0, 16, 32));
  }

  void parameter(int number, float value) { instrument.queueParameter(parameterId(0, 32, number), value); }
  void stage(int s, int op, float x, float y = 0.0f, float z = 0.0f) {
    parameter(17 + 4 * s, static_cast<float>(op));
    parameter(18 + 4 * s, x);
    parameter(19 + 4 * s, y);
    parameter(20 + 4 * s, z);
  }
  // A single partial at 0 dB: the tables hold sines.
  void sine() { stage(0, 4, 0.0f, 0.0f); }
  void prepare() {
    instrument.drainCommands();
    instrument.prepareNodes();
    oscillator().noteOn(60, 100);
  }
  WavetableOscillator& oscillator(int voice = 0) {
    return *static_cast<WavetableOscillator*>(instrument.voices[voice]->audioGraph.slots[32]);
  }

  // Renders blocks of voice 0 with the pitch ramping from `from` to `to` over each block.
  Stereo render(int blocks, float from, float to) {
    Stereo out;
    Voice* voice = instrument.voices[0].get();
    for (int b = 0; b < blocks; ++b) {
      voice->pitchSignal.channel[0][0] = from;
      voice->pitchSignal.endValue = to;
      voice->audioGraph.process();
      const SignalBuffer& block = *oscillator().outputs[0];
      out.left.insert(out.left.end(), block.channel[0], block.channel[0] + 256);
      out.right.insert(out.right.end(), block.channel[1], block.channel[1] + 256);
    }
    return out;
  }
  Stereo render(int blocks, float pitch) { return render(blocks, pitch, pitch); }

  Instrument instrument;
};

// Level in dB of `frequency` relative to a full-scale sine, Hann-windowed over the last
// 16384 frames (so that the leakage of other components stays below -100 dB).
double level(const std::vector<float>& signal, double frequency) {
  const size_t n = 16384;
  const size_t begin = signal.size() - n;
  std::complex<double> sum = 0.0;
  const double w = 2.0 * std::numbers::pi * frequency / kRate;
  for (size_t i = 0; i < n; ++i) {
    double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
    sum += window * signal[begin + i] * std::polar(1.0, -w * static_cast<double>(i));
  }
  return decibels(4.0 * std::abs(sum) / n);
}

TEST_F(WavetableOscillatorTest, SmallBankSinePlaysTheVoicePitch) {
  sine();
  parameter(1, 2.4f);   // coarse: 2 semitones
  parameter(2, -0.5f);  // fine
  prepare();
  const double f = 440.0 * std::pow(2.0, 1.5 / 12.0);
  Stereo out = render(100, 69.0f);
  EXPECT_NEAR(level(out.left, f), 0.0, 0.2);
  for (int h = 2; h <= 6; ++h) EXPECT_LT(level(out.left, h * f), -70.0) << "harmonic " << h;
  EXPECT_LT(level(out.left, f * 1.37), -70.0);
  EXPECT_EQ(out.left, out.right);
}

TEST_F(WavetableOscillatorTest, SawSeriesIsBandLimited) {
  stage(0, 1, 0.0f, 0.0f);
  prepare();
  Stereo out = render(100, 81.0f);  // 880 Hz
  const double fundamental = level(out.left, 880.0);
  for (int h : {2, 3, 5, 12, 20}) EXPECT_NEAR(level(out.left, 880.0 * h) - fundamental, decibels(1.0 / h), 0.5) << h;
  // Nothing between the harmonics, where aliases of partials past the table's Nyquist
  // limit would land.
  for (double between : {1.5, 7.5, 18.5}) EXPECT_LT(level(out.left, 880.0 * between) - fundamental, -60.0) << between;
}

// The small bank's table is the one whose partials reach just below the Nyquist frequency:
// just past each octave boundary (where the next, shorter table takes over) the highest
// harmonic below 19 kHz is still there at its 1/h level, and nothing lands between them.
TEST_F(WavetableOscillatorTest, SmallBankTableKeepsHarmonicsUpToJustBelowNyquist) {
  stage(0, 1, 0.0f, 0.0f);
  prepare();
  for (int table = 1; table <= 6; ++table) {
    const double f = std::ldexp(44100.0 / 1024.0, table) * 1.03;  // table `table` takes over at 2^table * 43.07 Hz
    Stereo out = render(100, static_cast<float>(69.0 + 12.0 * std::log2(f / 440.0)));
    const double fundamental = level(out.left, f);
    const int highest = static_cast<int>(19000.0 / f);
    EXPECT_NEAR(level(out.left, highest * f) - fundamental, decibels(1.0 / highest), 1.0)
        << "harmonic " << highest << " at " << highest * f << " Hz of " << f << " Hz";
    EXPECT_LT(level(out.left, (highest - 0.5) * f) - fundamental, -60.0) << f << " Hz";
  }
  // Just below each boundary the table must hold no partials past the oversampled rate's
  // Nyquist frequency (the sample rate): one near twice the rate would fold back to about
  // 5 kHz, 2 rate - h f, off the harmonics.
  for (int table = 0; table <= 5; ++table) {
    const double f = std::ldexp(44100.0 / 1024.0, table + 1) * 0.97;
    Stereo out = render(100, static_cast<float>(69.0 + 12.0 * std::log2(f / 440.0)));
    const int folded = static_cast<int>((2.0 * 44100.0 - 5000.0) / f);
    const double alias = 2.0 * 44100.0 - folded * f;
    EXPECT_LT(level(out.left, alias) - level(out.left, f), -80.0) << "partial " << folded << " of " << f << " Hz";
  }
}

TEST_F(WavetableOscillatorTest, UnisonCopiesAreDetunedAroundThePitch) {
  sine();
  parameter(3, 3.0f);   // one copy per channel
  parameter(4, 20.0f);  // detune
  prepare();
  Stereo out = render(100, 69.0f);
  EXPECT_NEAR(level(out.left, 420.0), 0.0, 0.3);
  EXPECT_LT(level(out.left, 460.0), -60.0);
  EXPECT_NEAR(level(out.right, 460.0), 0.0, 0.3);
  EXPECT_LT(level(out.right, 420.0), -60.0);
}

TEST_F(WavetableOscillatorTest, FourUnisonCopiesSumIntoBothChannels) {
  sine();
  parameter(3, 2.0f);
  parameter(4, 10.0f);  // detune
  parameter(5, 40.0f);  // spread
  prepare();
  Stereo out = render(100, 69.0f);
  for (double f : {390.0, 410.0, 470.0, 490.0}) EXPECT_NEAR(level(out.left, f), 0.0, 0.3) << f;
  EXPECT_LT(level(out.left, 440.0), -40.0);
  EXPECT_EQ(out.left, out.right);
}

TEST_F(WavetableOscillatorTest, NoteBankStereoModePlaysTwoPhases) {
  sine();
  parameter(6, 1.0f);  // note bank
  parameter(7, 1.0f);  // stereo
  parameter(8, 3.0f);  // single-bin partials
  prepare();
  Stereo out = render(100, 69.0f);
  EXPECT_NEAR(level(out.left, 440.0), 0.0, 0.2);
  EXPECT_NEAR(level(out.right, 440.0), 0.0, 0.2);
  EXPECT_LT(level(out.left, 880.0), -70.0);
  EXPECT_NE(out.left, out.right);
}

TEST_F(WavetableOscillatorTest, GlideAcrossNoteTablesStaysContinuous) {
  sine();
  parameter(6, 1.0f);
  parameter(8, 3.0f);
  prepare();
  // Notes 64 and 65 have different cycle lengths (256 and 128): the phase is rescaled and
  // the block crossfades from one table to the other.
  Stereo out = render(8, 64.5f, 64.5f);
  Stereo glide = render(1, 64.5f, 65.5f);
  Stereo after = render(80, 65.5f, 65.5f);
  std::vector<float> all = out.left;
  all.insert(all.end(), glide.left.begin(), glide.left.end());
  all.insert(all.end(), after.left.begin(), after.left.begin() + 2048);
  float largest = 0.0f, largestStep = 0.0f;
  for (size_t i = 8 * 256; i < all.size(); ++i) {
    largest = std::max(largest, std::fabs(all[i]));
    largestStep = std::max(largestStep, std::fabs(all[i] - all[i - 1]));
  }
  EXPECT_GT(largest, 0.9f);
  EXPECT_LT(largestStep, 2.0 * std::numbers::pi * 370.0 / 44100.0 * 1.1);
  EXPECT_NEAR(level(after.left, 440.0 * std::pow(2.0, -3.5 / 12.0)), 0.0, 1.0);
}

TEST_F(WavetableOscillatorTest, OnlyThePrimaryRegenerates) {
  sine();
  prepare();
  EXPECT_FALSE(oscillator(0).tablesDirty);
  oscillator(1).setParameter(6, 1.0f);
  EXPECT_EQ(oscillator(1).tableMode, 1);
  EXPECT_FALSE(oscillator(0).tablesDirty);
  EXPECT_EQ(oscillator(1).noteBank, oscillator(0).noteBank);
  EXPECT_EQ(oscillator(1).smallBank, oscillator(0).smallBank);
  oscillator(1).setParameter(17, 1.0f);  // a spectrum stage: ignored outside the primary
  EXPECT_FALSE(oscillator(0).tablesDirty);
  oscillator(0).setParameter(17, 1.0f);
  EXPECT_TRUE(oscillator(0).tablesDirty);
}

TEST_F(WavetableOscillatorTest, PhaseResetDrawsNoteBankStartPhases) {
  parameter(6, 1.0f);
  prepare();
  WavetableOscillator& osc = oscillator();
  uint32_t seed = osc.phaseSeed;
  osc.noteOn(60, 100);
  double u = noiseRandom(seed);
  EXPECT_EQ(osc.tablePhase[0], 65536.0 * u);
  EXPECT_EQ(osc.tablePhase[1], 65536.0 * u + 0.5);
  for (double cycle : osc.tableCycle) EXPECT_EQ(cycle, 1.0);
  osc.setParameter(6, 0.0f);
  for (double phase : osc.tablePhase) EXPECT_EQ(phase, 0.0);
}

// Each way the copies fill the two channels keeps the output bits held from the oscillator
// that cleared its block and added every copy into it: one to four copies in one channel,
// copies split between the channels, steady and gliding, under both roundings. (The note
// bank's tables depend on the rounding its phase sets were first built under, which is
// whichever test of the process came first.)
TEST_F(WavetableOscillatorTest, OutputBitsAreTheHeldOnes) {
  struct Case {
    int unisonMode;
    int rounding;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, FE_TOWARDZERO, 0x1121634c949b1243ull}, {1, FE_TONEAREST, 0x1366471f96bf2097ull},
      {2, FE_TOWARDZERO, 0x112e4c233f7ba6abull}, {3, FE_TONEAREST, 0x6a6f0aa64ee06739ull},
      {4, FE_TOWARDZERO, 0x91255e81d7eb3539ull},
  };
  stage(0, 1, 0.0f);   // a saw series
  parameter(4, 1.5f);  // detune
  parameter(5, 0.7f);  // spread
  for (const Case& c : cases) {
    parameter(3, static_cast<float>(c.unisonMode));
    prepare();
    std::fesetround(c.rounding);
    Stereo out = render(3, 64.5f);
    const Stereo glide = render(2, 64.5f, 66.0f);
    std::fesetround(FE_TONEAREST);
    out.left.insert(out.left.end(), glide.left.begin(), glide.left.end());
    out.right.insert(out.right.end(), glide.right.begin(), glide.right.end());
    const uint64_t hash = hashStereoBits(out);
    EXPECT_EQ(hash, c.hash) << std::hex << hash << std::dec << ": unison mode " << c.unisonMode;
  }
}

}  // namespace
