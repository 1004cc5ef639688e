#include "tool/AudioMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// Stereo frames from a function of (channel, time in seconds) in full-scale units.
std::vector<int16_t> stereo(double seconds, const std::function<double(int, double)>& wave) {
  const int64_t frames = static_cast<int64_t>(seconds * kRate);
  std::vector<int16_t> samples(frames * 2);
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c)
      samples[2 * i + c] = static_cast<int16_t>(std::lround(std::clamp(wave(c, double(i) / kRate), -1.0, 1.0) * 32767));
  return samples;
}

double amplitude(double dbfs) { return std::pow(10.0, dbfs / 20.0); }

TEST(AudioMeasures, LoudnessPeaksAndCorrelationOfKnownSignals) {
  struct Case {
    const char* name;
    double seconds;
    std::function<double(int, double)> wave;
    double loudness, range, truePeak, samplePeak, correlation;
    int64_t clipped;
  };
  const double a23 = amplitude(-23);
  const Case cases[] = {
      // A 1 kHz sine at -23 dBFS in both channels is -23 LUFS by definition of the scale.
      {"sine -23 dBFS", 20, [&](int, double t) { return a23 * std::sin(2 * kPi * 1000 * t); }, -23.0, 0, -23.0, -23.0,
       1.0, 0},
      {"right inverted", 20, [&](int c, double t) { return (c ? -a23 : a23) * std::sin(2 * kPi * 1000 * t); }, -23.0,
       0, -23.0, -23.0, -1.0, 0},
      // Tones a third apart share no period within a second: uncorrelated.
      {"unrelated tones", 20,
       [&](int c, double t) { return a23 * std::sin(2 * kPi * (c ? 1250 : 1000) * t); }, NAN, NAN, NAN, NAN, 0.0, 0},
      // 20 s at -20 then 20 s at -30 LUFS span a loudness range of 10 LU.
      {"two levels", 40,
       [&](int, double t) { return amplitude(t < 20 ? -20 : -30) * std::sin(2 * kPi * 1000 * t); }, NAN, 10.0, -20.0,
       -20.0, 1.0, 0},
      // A quarter-rate sine sampled 45 degrees off its peaks: the samples show 3 dB less.
      {"between samples", 10, [&](int, double t) { return 0.5 * std::sin(2 * kPi * kRate / 4 * t + kPi / 4); }, NAN,
       NAN, 20 * std::log10(0.5), 20 * std::log10(0.5 * std::sqrt(0.5)), 1.0, 0},
      // Cut off at full scale: every sample over it counts (two thirds of them), in both channels.
      {"clipped", 1, [&](int, double t) { return 2 * std::sin(2 * kPi * 100 * t); }, NAN, NAN, NAN, 0.0, 1.0, 58800},
      {"silence", 5, [&](int, double) { return 0.0; }, -INFINITY, 0, -INFINITY, -INFINITY, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> samples = stereo(c.seconds, c.wave);
    const StereoMeasures m = measureStereo(samples.data(), samples.size() / 2);
    auto near = [](double expected, double actual, double tolerance) {
      if (std::isnan(expected)) return;
      if (std::isinf(expected)) {
        EXPECT_EQ(expected, actual);
      } else {
        EXPECT_NEAR(expected, actual, tolerance);
      }
    };
    near(c.loudness, m.loudness, 0.1);
    near(c.loudness, integratedLoudness(samples.data(), samples.size() / 2), 0.1);
    near(c.range, m.loudnessRange, 1.0);
    near(c.truePeak, m.truePeak[0], 0.2);
    near(c.truePeak, m.truePeak[1], 0.2);
    near(c.samplePeak, m.samplePeak[0], 0.01);
    near(c.correlation, m.correlation, 0.01);
    EXPECT_NEAR(m.clippedSamples, c.clipped, c.clipped / 20);
  }
}

}  // namespace
