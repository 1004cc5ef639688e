#include "synth/Oscillator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <numeric>

#include "PatchTestKit.h"

namespace {

constexpr double kPi = std::numbers::pi;
const float kFine441 = 12.0f * std::log2(441.0f / 440.0f);  // note 69 at 441 Hz: 100 samples a cycle

// An oscillator in slot 0 read by a one-input mixer, the voice output.
void buildOscillator(Patch& patch, int waveform) {
  patch.create(0, 0, 0);
  patch.create(0, 5, 32);
  patch.connect(0, 0, 32);
  patch.set(0, 0, 1, static_cast<float>(waveform));
}

std::vector<float> play(Patch& patch, int note, int blocks) {
  patch.instrument.queueNoteOn(note, 127);
  return patch.record(0, blocks);
}

// Amplitude of the Hann-windowed component at f Hz over x[from, from + n).
double amplitude(const std::vector<float>& x, double f, int from, int n) {
  std::complex<double> sum;
  for (int j = 0; j < n; ++j) {
    double window = 0.5 - 0.5 * std::cos(2.0 * kPi * j / n);
    sum += window * x[from + j] * std::polar(1.0, -2.0 * kPi * f * (from + j) / 44100.0);
  }
  return 4.0 * std::abs(sum) / n;
}

double mean(const std::vector<float>& x, int from, int n) {
  return std::accumulate(x.begin() + from, x.begin() + from + n, 0.0) / n;
}

double variance(const std::vector<float>& x, int from) {
  int n = static_cast<int>(x.size()) - from;
  double m = mean(x, from, n), sum = 0.0;
  for (int j = from; j < from + n; ++j) sum += (x[j] - m) * (x[j] - m);
  return sum / n;
}

double lagOneCorrelation(const std::vector<float>& x, int from) {
  int n = static_cast<int>(x.size()) - from;
  double m = mean(x, from, n), sum = 0.0;
  for (int j = from + 1; j < from + n; ++j) sum += (x[j] - m) * (x[j - 1] - m);
  return sum / n / variance(x, from);
}

int risingZeroCrossings(const std::vector<float>& x) {
  int count = 0;
  for (size_t j = 1; j < x.size(); ++j) count += x[j - 1] < 0.0f && x[j] >= 0.0f;
  return count;
}

TEST(OscillatorTest, SawAt441HzWrapsEvery100SamplesAndEachCorrectionLasts32Samples) {
  Patch patch;
  buildOscillator(patch, 0);
  patch.set(0, 0, 3, kFine441);
  std::vector<float> y = play(patch, 69, 10);
  // Away from its corrections the saw climbs 2/100 per sample. A correction changes the
  // wrap sample and the next 31; the step back onto the ramp shows in the 33rd difference.
  auto disturbed = [&](int j) { return std::fabs(y[j] - y[j - 1] - 0.02f) > 1e-6f; };
  std::vector<int> starts, lengths;
  for (int j = 1; j < static_cast<int>(y.size()); ++j) {
    if (!disturbed(j)) continue;
    if (j == 1 || !disturbed(j - 1)) {
      starts.push_back(j);
      lengths.push_back(0);
    }
    ++lengths.back();
  }
  ASSERT_EQ(starts.size(), 25u);
  for (size_t k = 0; k < starts.size(); ++k) {
    if (k > 0) {
      EXPECT_EQ(starts[k] - starts[k - 1], 100) << k;
    }
    EXPECT_EQ(lengths[k], 33) << "wrap at " << starts[k];
  }
  // The jump itself is spread: the wrap sample still sits near the top.
  EXPECT_GT(y[starts[0]], 0.9f);
  EXPECT_LT(y[starts[0] + 3], -0.2f);
}

TEST(OscillatorTest, SawAt4kHzFoldsNoAliasBelowItsFundamental) {
  Patch patch;
  buildOscillator(patch, 0);
  std::vector<float> y = play(patch, 108, 40);
  const double f = 440.0 * std::pow(2.0, 39.0 / 12.0);  // 4186 Hz
  const int from = 1024, n = 8192;
  double fundamental = amplitude(y, f, from, n);
  EXPECT_NEAR(fundamental, 2.0 / kPi, 0.01);
  EXPECT_NEAR(amplitude(y, 2.0 * f, from, n), 1.0 / kPi, 0.01);
  // Harmonics 10, 11 and 21 would fold to 2240, 1946 and 294 Hz.
  for (double folded : {44100.0 - 10.0 * f, 11.0 * f - 44100.0, 88200.0 - 21.0 * f}) {
    double level = 20.0 * std::log10(amplitude(y, folded, from, n) / fundamental);
    EXPECT_LT(level, -70.0) << folded << " Hz";
  }
}

TEST(OscillatorTest, PulseWidthIsClampedAndModulatedByHalfItsRoute) {
  struct Case {
    float width;
    float route;  // amount of a velocity-127 route into modulation slot 2
    double mean;  // 1 - 2 * effective width
  };
  const Case cases[] = {{0.0f, 0.0f, 0.96}, {-1.0f, 0.0f, 0.96}, {1.0f, 0.0f, -0.96},
                        {5.0f, 0.0f, -0.96}, {0.25f, 0.0f, 0.5},  {0.25f, 0.5f, 0.0}};
  for (const Case& c : cases) {
    Patch patch;
    buildOscillator(patch, 1);
    patch.set(0, 0, 3, kFine441);
    patch.set(0, 0, 4, c.width);
    patch.create(2, 6, 16);  // Velocity
    patch.route(0, 0, 2, 16, c.route);
    std::vector<float> y = play(patch, 69, 10);
    EXPECT_NEAR(mean(y, 300, 2000), c.mean, 0.011) << "width " << c.width << " route " << c.route;
  }
}

TEST(OscillatorTest, AnEdgeMovedFarBehindThePhaseStepsWithoutACorrection) {
  Patch patch;
  buildOscillator(patch, 1);
  patch.set(0, 0, 4, 0.98f);
  std::vector<float> y = play(patch, 36, 2);  // 65 Hz, 678 samples a cycle: still low
  ASSERT_EQ(y[511], -1.0f);
  patch.set(0, 0, 4, 0.02f);  // the edge is now 498 samples behind the phase
  std::vector<float> next = patch.record(0, 1);
  for (int j = 0; j < 150; ++j) ASSERT_EQ(next[j], 1.0f) << j;  // high until the wrap at 166
}

TEST(OscillatorTest, NoiseColourSetsTheOnePoleCoefficient) {
  EXPECT_EQ(noiseColorCoefficient(1.0f), 1.0f);
  EXPECT_NEAR(noiseColorCoefficient(0.1f), 2.0 * std::ldexp(1.0, -9) / (std::ldexp(1.0, -9) + 1.0), 1e-7);
  EXPECT_NEAR(noiseColorCoefficient(0.1f), 0.0039, 1e-4);

  struct Case {
    float color;
    double correlation;  // 1 - c
    double variance;     // 1/3 of the uniform noise, times c / (2 - c) / c
  };
  const double c20 = 2.0 * std::ldexp(1.0, -9) / (std::ldexp(1.0, -9) + 1.0);
  const Case cases[] = {{0.0f, 0.0, 1.0 / 3.0}, {5.0f, 0.0, 1.0 / 3.0}, {-20.0f, 1.0 - c20, 1.0 / 3.0 / (2.0 - c20)},
                        {-40.0f, 1.0 - c20, 1.0 / 3.0 / (2.0 - c20)}};
  for (const Case& c : cases) {
    Patch patch;
    buildOscillator(patch, 2);
    patch.set(0, 0, 6, c.color);
    std::vector<float> y = play(patch, 60, 400);
    EXPECT_NEAR(lagOneCorrelation(y, 2560), c.correlation, 0.01) << c.color;
    EXPECT_NEAR(variance(y, 2560), c.variance, 0.25 * c.variance) << c.color;
    if (c.color >= 0.0f) {  // white noise itself: uniform in [-1, 1)
      EXPECT_GE(*std::min_element(y.begin(), y.end()), -1.0f);
      EXPECT_LT(*std::max_element(y.begin(), y.end()), 1.0f);
    }
  }
}

TEST(OscillatorTest, PinkNoiseLeansToTheLowEnd) {
  Patch patch;
  buildOscillator(patch, 2);
  patch.set(0, 0, 5, 1.0f);
  std::vector<float> y = play(patch, 60, 400);
  EXPECT_GT(lagOneCorrelation(y, 2560), 0.3);
  EXPECT_LT(lagOneCorrelation(y, 2560), 0.95);
  // Six rows of uniform values / 6: the sum stays within [-1, 1).
  EXPECT_GE(*std::min_element(y.begin(), y.end()), -1.0f);
  EXPECT_LT(*std::max_element(y.begin(), y.end()), 1.0f);
}

TEST(OscillatorTest, CoarseTuningRoundsHalvesAwayFromZero) {
  const struct {
    float coarse;
    int semitones;
  } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.4f, 2}, {-0.5f, -1}};
  for (const auto& c : cases) {
    Patch patch;
    buildOscillator(patch, 3);
    patch.set(0, 0, 2, c.coarse);
    std::vector<float> y = play(patch, 57, 172);  // 220 Hz before tuning, for 44032 samples
    double expected = 220.0 * std::pow(2.0, c.semitones / 12.0) * 44032.0 / 44100.0;
    EXPECT_NEAR(risingZeroCrossings(y), expected, 1.5) << c.coarse;
  }
}

TEST(OscillatorTest, RoutesAddSemitonesDecibelsAndPhaseNoise) {
  // A velocity-127 route (1.0) into each modulation slot.
  auto routed = [](int waveform, int slot, float amount, int blocks) {
    Patch patch;
    buildOscillator(patch, waveform);
    patch.create(2, 6, 16);
    patch.route(0, 0, slot, 16, amount);
    return play(patch, 57, blocks);
  };
  std::vector<float> octaveUp = routed(3, 1, 12.0f, 172);  // 220 Hz an octave up
  EXPECT_NEAR(risingZeroCrossings(octaveUp), 440.0 * 44032.0 / 44100.0, 1.5);

  const double c20 = 2.0 * std::ldexp(1.0, -9) / (std::ldexp(1.0, -9) + 1.0);
  std::vector<float> darker = routed(2, 3, -20.0f, 400);
  EXPECT_NEAR(lagOneCorrelation(darker, 2560), 1.0 - c20, 0.01);

  std::vector<float> scattered = routed(3, 4, 0.5f, 40);
  EXPECT_LT(amplitude(scattered, 220.0, 1024, 8192), 0.9);
}

TEST(OscillatorTest, FastSineFollowsTheSine) {
  EXPECT_EQ(fastSine(0.0f), 0.0f);
  EXPECT_NEAR(fastSine(static_cast<float>(kPi / 2)), 1.0f, 1e-6f);
  EXPECT_NEAR(fastSine(static_cast<float>(-kPi / 2)), -1.0f, 1e-6f);
  double worst = 0.0;
  for (int i = -3000; i <= 3000; ++i) {
    double x = i * kPi / 1000.0;  // -3π ... 3π, wrapped once
    worst = std::max(worst, std::fabs(fastSine(static_cast<float>(x)) - std::sin(x)));
  }
  EXPECT_LT(worst, 0.0011);

  // Without phase noise the noisy sine is that sine at the voice pitch.
  Patch patch;
  buildOscillator(patch, 3);
  patch.set(0, 0, 3, kFine441);
  std::vector<float> y = play(patch, 69, 4);
  for (int j = 0; j < 1024; ++j) ASSERT_NEAR(y[j], std::sin(2.0 * kPi * j / 100.0), 2e-3) << j;

  // Phase noise scatters the phase but not the level.
  Patch noisy;
  buildOscillator(noisy, 3);
  noisy.set(0, 0, 3, kFine441);
  noisy.set(0, 0, 7, 0.5f);
  std::vector<float> z = play(noisy, 69, 40);
  EXPECT_LT(amplitude(z, 441.0, 1024, 8192), 0.9);
  EXPECT_LE(*std::max_element(z.begin(), z.end()), 1.001f);
}

TEST(OscillatorTest, StrongPhaseNoiseKeepsTheSineOnItsCurve) {
  // Steps of the phase random walk reach several radians either way at these amounts; every
  // sample must still be a value of the sine, and the wandering phase covers the whole cycle.
  for (float noise : {3.0f, 5.0f}) {
    Patch patch;
    buildOscillator(patch, 3);
    patch.set(0, 0, 7, noise);
    std::vector<float> y = play(patch, 50, 400);
    auto [lowest, highest] = std::minmax_element(y.begin(), y.end());
    EXPECT_GE(*lowest, -1.001f) << noise;
    EXPECT_LE(*highest, 1.001f) << noise;
    double power = 0.0;
    for (float v : y) power += static_cast<double>(v) * v;
    EXPECT_NEAR(power / static_cast<double>(y.size()), 0.5, 0.03) << noise;
  }
}

// The output's bits for every waveform, held from the sample-by-sample loops, under both
// roundings: saw and pulse, white and pink noise at a fixed colour and a moving one, the
// noisy sine at a held pitch and a gliding one, its phase noise fixed and moving.
TEST(OscillatorTest, OutputBitsAreTheHeldOnes) {
  struct Case {
    int waveform, noiseType;
    bool moving;  // an LFO on the pitch, the colour or the phase noise
    int rounding;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, 0, false, FE_TOWARDZERO, 0x94e0dd22d275807eull}, {1, 0, true, FE_TONEAREST, 0x541f6b4b93726f60ull},
      {2, 0, false, FE_TOWARDZERO, 0x8f157773ec778baaull}, {2, 1, false, FE_TONEAREST, 0x7dbcee81fc73e257ull},
      {2, 0, true, FE_TOWARDZERO, 0x835cce0d4c926064ull},  {3, 0, false, FE_TOWARDZERO, 0xa13f8c7e5ea7aecaull},
      {3, 0, true, FE_TONEAREST, 0xda9072916ce86d22ull},   {3, 0, false, FE_TONEAREST, 0x89068cf3962ed78dull},
  };
  for (const Case& c : cases) {
    restartBufferSeeds();
    Patch patch;
    std::fesetround(c.rounding);
    buildOscillator(patch, c.waveform);
    patch.set(0, 0, 5, static_cast<float>(c.noiseType));
    patch.set(0, 0, 6, -8.0f);  // noise colour, dB
    patch.set(0, 0, 7, 0.3f);   // phase noise
    if (c.moving) {
      // A voice LFO in modulator slot 16 on modulation slots 1 (pitch), 3 (colour), 4 (phase noise).
      patch.create(2, 0, 16);
      const float lfo[] = {0, 0, 3.0f, 1};  // sine, free rate, 3 Hz, amplitude 1
      for (int n = 0; n < 4; ++n) patch.set(2, 16, n + 1, lfo[n]);
      for (int m : {1, 3, 4}) patch.route(0, 0, m, 16, m == 4 ? 0.2f : 2.0f);
    }
    const std::vector<float> out = play(patch, 57, 12);
    const uint64_t hash = hashFloatBits(kFloatBitsHashStart, out.data(), out.size());
    EXPECT_EQ(hash, c.hash) << "waveform " << c.waveform << ", noise " << c.noiseType << (c.moving ? ", moving" : "");
  }
}

}  // namespace
