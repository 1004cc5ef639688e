/*
 * Measures a sound's level over time and frequency with overlapping windowed transforms, and
 * colours the result. spectrogramLevels adds up the power of the transforms that fall into a
 * column, then gives each pixel row the loudest bin in its frequency band. spectrogramRowHz
 * defines the frequency scale it uses, and spectrogramColours turns the levels into RGB in the
 * same pixel order.
 */
#include "Spectrogram.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

namespace {

// One transform covers about 93 ms and its bins are about 10.8 Hz apart. Successive ones overlap
// by three quarters.
constexpr int kSize = 4096, kHop = 1024, kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr float kFloorDb = -100.0f;

}  // namespace

double spectrogramRowHz(int y, int height) {
  // The half takes the centre of the row, so row 0 lies just below the top frequency.
  const double fraction = (height - 1 - y + 0.5) / height;
  return kSpectrogramLowHz * std::pow(kSpectrogramHighHz / kSpectrogramLowHz, fraction);
}

std::vector<float> spectrogramLevels(const int16_t* samples, int64_t frames, int width, int height) {
  kiss_fftr_cfg config = kiss_fftr_alloc(kSize, 0, nullptr, nullptr);
  std::vector<float> window(kSize), input(kSize);
  std::vector<kiss_fft_cpx> bins(kSize / 2 + 1);
  // A full-scale sine reads 0 dB: the Hann window's coherent gain is one half.
  double windowSum = 0;
  for (int i = 0; i < kSize; ++i) {
    window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / kSize));
    windowSum += window[i];
  }
  // The window sums to 2048, and a sine of amplitude A peaks at A * 2048 / 2 in its bin. The
  // factor turns 32768 into 1, which is 0 dB.
  const double norm = 2.0 / (windowSum * 32768.0);

  std::vector<double> power(static_cast<size_t>(width) * (kSize / 2 + 1), 0.0);
  std::vector<int> count(width, 0);
  // Starting half a window early centres the first transform on frame 0. Frames outside the sound
  // are read as silence.
  for (int64_t start = -kSize / 2; start + kSize / 2 < frames; start += kHop) {
    const int64_t centre = start + kSize / 2;
    const int column = static_cast<int>(std::min<int64_t>(width - 1, centre * width / std::max<int64_t>(frames, 1)));
    for (int i = 0; i < kSize; ++i) {
      const int64_t f = start + i;
      const float mono = f >= 0 && f < frames ? 0.5f * (samples[2 * f] + samples[2 * f + 1]) : 0.0f;
      input[i] = mono * window[i];
    }
    kiss_fftr(config, input.data(), bins.data());
    double* columnPower = &power[static_cast<size_t>(column) * (kSize / 2 + 1)];
    for (int k = 0; k <= kSize / 2; ++k) {
      const double re = bins[k].r * norm, im = bins[k].i * norm;
      // Power is summed, not amplitude, so the differing phases of the transforms cannot cancel
      // out.
      columnPower[k] += re * re + im * im;
    }
    ++count[column];
  }
  kiss_fftr_free(config);

  std::vector<float> levels(static_cast<size_t>(width) * height, kFloorDb);
  const double binHz = double(kRate) / kSize;
  for (int y = 0; y < height; ++y) {
    // The row's edges lie half a row above and below its centre, which is a constant factor on a
    // logarithmic scale.
    const double top = spectrogramRowHz(y, height) * std::pow(kSpectrogramHighHz / kSpectrogramLowHz, 0.5 / height);
    const double bottom = spectrogramRowHz(y, height) / std::pow(kSpectrogramHighHz / kSpectrogramLowHz, 0.5 / height);
    // At height 600 the bottom row is narrower than a bin and takes bin 2 alone, while the top row
    // spans bins 1836 to 1858.
    int first = static_cast<int>(std::lround(bottom / binHz)), last = static_cast<int>(std::lround(top / binHz));
    first = std::clamp(first, 0, kSize / 2);
    last = std::clamp(std::max(last, first), 0, kSize / 2);
    for (int x = 0; x < width; ++x) {
      // No transform was centred in this column, so there is no mean to take and it keeps the
      // floor level.
      if (count[x] == 0) continue;
      const double* columnPower = &power[static_cast<size_t>(x) * (kSize / 2 + 1)];
      double loudest = 0;
      for (int k = first; k <= last; ++k) loudest = std::max(loudest, columnPower[k]);
      const double mean = loudest / count[x];
      levels[static_cast<size_t>(y) * width + x] =
          mean > 0 ? std::max(kFloorDb, static_cast<float>(10.0 * std::log10(mean))) : kFloorDb;
    }
  }
  return levels;
}

std::vector<uint8_t> spectrogramColours(const std::vector<float>& levels) {
  // Black, blue, magenta, orange, yellow, white at even steps from -100 to 0 dB.
  static constexpr float kStops[6][3] = {{0, 0, 0}, {20, 20, 160}, {170, 30, 170}, {240, 120, 30},
                                         {250, 230, 60}, {255, 255, 255}};
  std::vector<uint8_t> rgb(levels.size() * 3);
  for (size_t i = 0; i < levels.size(); ++i) {
    // Maps -100 to 0 dB onto 0 to 5. A level of -50 dB gives 2.5, halfway from magenta to orange:
    // 205, 75, 100.
    const float t = std::clamp((levels[i] - kFloorDb) / -kFloorDb, 0.0f, 1.0f) * 5.0f;
    // At 0 dB t is 5, which has no stop after it. Capped at 4, s leaves f = 1 and the colour is
    // exactly white.
    const int s = std::min(4, static_cast<int>(t));
    const float f = t - s;
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + c] = static_cast<uint8_t>(std::lround(kStops[s][c] + (kStops[s + 1][c] - kStops[s][c]) * f));
  }
  return rgb;
}
