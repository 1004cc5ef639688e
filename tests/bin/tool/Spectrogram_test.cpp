#include "tool/Spectrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100, kWidth = 40, kHeight = 200;

// The row of a picture kHeight high nearest `hz`.
int rowOf(double hz) {
  int best = 0;
  for (int y = 0; y < kHeight; ++y)
    if (std::fabs(std::log(spectrogramRowHz(y, kHeight) / hz)) < std::fabs(std::log(spectrogramRowHz(best, kHeight) / hz)))
      best = y;
  return best;
}

TEST(Spectrogram, ASineShowsAtItsFrequencyAndLevelOnlyWhileItSounds) {
  struct Case {
    double hz, dbfs;
  };
  for (const Case c : {Case{1000, -6}, Case{5000, -20}, Case{80, -12}}) {
    SCOPED_TRACE(c.hz);
    // Four seconds: silence, then the sine from the middle on.
    const int frames = 4 * kRate;
    std::vector<int16_t> samples(frames * 2, 0);
    for (int i = frames / 2; i < frames; ++i) {
      const double v = std::pow(10.0, c.dbfs / 20) * std::sin(2 * kPi * c.hz * i / kRate);
      samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(v * 32767));
    }
    const std::vector<float> levels = spectrogramLevels(samples.data(), frames, kWidth, kHeight);
    auto at = [&](int x, int y) { return levels[static_cast<size_t>(y) * kWidth + x]; };
    const int x = kWidth * 3 / 4;
    int loudest = 0;
    for (int y = 0; y < kHeight; ++y)
      if (at(x, y) > at(x, loudest)) loudest = y;
    // Rows are finer than the bins (10.8 Hz) at the bottom, where several read the same bin.
    EXPECT_NEAR(spectrogramRowHz(loudest, kHeight), c.hz, std::max(c.hz * 0.04, 11.0));
    EXPECT_NEAR(at(x, loudest), c.dbfs, 1.5);
    // Two octaves away the window's side lobes are far down.
    EXPECT_LT(at(x, rowOf(c.hz * 4)), c.dbfs - 60);
    for (int y = 0; y < kHeight; ++y) EXPECT_LE(at(kWidth / 8, y), -99.0f) << y;
  }
}

TEST(Spectrogram, ColoursRunFromBlackToWhite) {
  const std::vector<uint8_t> rgb = spectrogramColours({-120, -100, -50, 0, 6});
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 6), std::vector<uint8_t>(6, 0));
  EXPECT_GT(rgb[6] + rgb[8], rgb[7]);  // -50 dB: between magenta and orange
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 9, rgb.end()), std::vector<uint8_t>(6, 255));
}

}  // namespace
