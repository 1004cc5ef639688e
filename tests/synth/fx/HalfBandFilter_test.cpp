#include "synth/fx/HalfBandFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "synth/SignalBuffer.h"

namespace {

constexpr double kPi = std::numbers::pi;

HalfBandFilter designedFilter() {
  HalfBandFilter filter;
  filter.design(HalfBandFilter::kTransition, HalfBandFilter::kAttenuation);
  return filter;
}

std::vector<float> sine(double cyclesPerSample, int n) {
  std::vector<float> x(n);
  for (int j = 0; j < n; ++j) x[j] = static_cast<float>(std::sin(2.0 * kPi * cyclesPerSample * j));
  return x;
}

// Amplitude and phase of the component at the given frequency over x[from, from + n).
std::complex<double> component(const std::vector<float>& x, double cyclesPerSample, int from, int n) {
  std::complex<double> sum;
  for (int j = from; j < from + n; ++j)
    sum += static_cast<double>(x[j]) * std::polar(1.0, -2.0 * kPi * cyclesPerSample * j);
  return sum * (2.0 / n);
}

// Runs the signal through the filter in blocks of 256 source frames, the same on both channels.
std::vector<float> upsampled(HalfBandFilter& filter, const std::vector<float>& x) {
  SignalBuffer in, out;
  in.init(2, 256);
  out.init(2, 512);
  std::vector<float> y;
  for (size_t at = 0; at + 256 <= x.size(); at += 256) {
    for (int j = 0; j < 256; ++j) in.channel[0][j] = in.channel[1][j] = x[at + j];
    filter.upsample(in, out);
    y.insert(y.end(), out.channel[0], out.channel[0] + 512);
  }
  return y;
}

std::vector<float> downsampled(HalfBandFilter& filter, const std::vector<float>& x) {
  SignalBuffer in, out;
  in.init(2, 512);
  out.init(2, 256);
  std::vector<float> y;
  for (size_t at = 0; at + 512 <= x.size(); at += 512) {
    for (int j = 0; j < 512; ++j) in.channel[0][j] = in.channel[1][j] = x[at + j];
    filter.downsample(in, out.channel);
    for (int j = 0; j < 256; ++j) EXPECT_EQ(out.channel[0][j], out.channel[1][j]);
    y.insert(y.end(), out.channel[0], out.channel[0] + 256);
  }
  return y;
}

TEST(HalfBandFilterTest, DesignGivesOrderThirteenAndItsSixCoefficients) {
  HalfBandFilter filter = designedFilter();
  ASSERT_EQ(filter.count, 6);
  const float expected[] = {0.04536f, 0.16809f, 0.33715f, 0.52238f, 0.70806f, 0.89745f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(filter.coefficients[i], expected[i], 5e-5f) << i;

  // The angle to full precision, 0.08 pi, designs the same filter.
  HalfBandFilter exact;
  exact.design(0.25132741228718347, HalfBandFilter::kAttenuation);
  ASSERT_EQ(exact.count, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(exact.coefficients[i], filter.coefficients[i]) << i;
}

TEST(HalfBandFilterTest, UpThenDownReturnsALowSineWithASmallDelay) {
  HalfBandFilter up = designedFilter(), down = designedFilter();
  const double f = 441.0 / 44100.0;  // 100 samples per cycle
  std::vector<float> x = sine(f, 256 * 40);
  std::vector<float> y = downsampled(down, upsampled(up, x));
  ASSERT_EQ(y.size(), x.size());
  std::complex<double> in = component(x, f, 5000, 5000), out = component(y, f, 5000, 5000);
  EXPECT_NEAR(std::abs(out) / std::abs(in), 1.0, 1e-3);
  double delaySamples = std::arg(in / out) / (2.0 * kPi * f);
  EXPECT_GT(delaySamples, 0.5);
  EXPECT_LT(delaySamples, 8.0);
}

TEST(HalfBandFilterTest, UpsamplingKeepsThePassbandAndSuppressesTheImage) {
  HalfBandFilter up = designedFilter();
  // 4410 Hz at 44100 Hz; at the doubled rate its image lies at 39690 Hz.
  std::vector<float> y = upsampled(up, sine(0.1, 256 * 20));
  EXPECT_NEAR(std::abs(component(y, 0.05, 4000, 4000)), 1.0, 1e-3);
  EXPECT_LT(20.0 * std::log10(std::abs(component(y, 0.45, 4000, 4000))), -75.0);
}

TEST(HalfBandFilterTest, DownsamplingSuppressesWhatWouldAlias) {
  HalfBandFilter down = designedFilter();
  // 30870 Hz at 88200 Hz would fold to 13230 Hz at 44100 Hz.
  std::vector<float> y = downsampled(down, sine(0.35, 512 * 20));
  EXPECT_LT(20.0 * std::log10(std::abs(component(y, 0.3, 2000, 2000))), -75.0);
  // After clear() the filter answers like a fresh one.
  down.clear();
  HalfBandFilter fresh = designedFilter();
  std::vector<float> x = sine(0.01, 512);
  EXPECT_EQ(downsampled(down, x), downsampled(fresh, x));
}

TEST(HalfBandFilterTest, StereoBlocksMatchEachChannelFilteredAlone) {
  // Two channels go through the sections together; each must come out bit for bit as a
  // one-channel buffer through its own filter, across blocks (the states carry over).
  HalfBandFilter stereoUp = designedFilter(), stereoDown = designedFilter();
  HalfBandFilter monoUp[2] = {designedFilter(), designedFilter()};
  HalfBandFilter monoDown[2] = {designedFilter(), designedFilter()};
  SignalBuffer stereoIn, stereoTwice, stereoOut, monoIn[2], monoTwice[2], monoOut[2];
  stereoIn.init(2, 256);
  stereoTwice.init(2, 512);
  stereoOut.init(2, 256);
  for (int c = 0; c < 2; ++c) {
    monoIn[c].init(1, 256);
    monoTwice[c].init(1, 512);
    monoOut[c].init(1, 256);
  }
  std::vector<float> left = sine(0.013, 256 * 4), right = sine(0.21, 256 * 4);
  for (int block = 0; block < 4; ++block) {
    for (int j = 0; j < 256; ++j) {
      stereoIn.channel[0][j] = monoIn[0].channel[0][j] = left[block * 256 + j];
      stereoIn.channel[1][j] = monoIn[1].channel[0][j] = right[block * 256 + j];
    }
    // The same denormal guard: the right channel's noise follows the left's 256 steps.
    monoIn[0].noiseSeed = stereoIn.noiseSeed;
    uint32_t seed = stereoIn.noiseSeed;
    for (int j = 0; j < 256; ++j) seed = seed * 1234567u + 890123u;
    monoIn[1].noiseSeed = seed;

    stereoUp.upsample(stereoIn, stereoTwice);
    stereoDown.downsample(stereoTwice, stereoOut.channel);
    for (int c = 0; c < 2; ++c) {
      monoUp[c].upsample(monoIn[c], monoTwice[c]);
      monoDown[c].downsample(monoTwice[c], monoOut[c].channel);
      for (int j = 0; j < 512; ++j) ASSERT_EQ(stereoTwice.channel[c][j], monoTwice[c].channel[0][j]) << c << " " << j;
      for (int j = 0; j < 256; ++j) ASSERT_EQ(stereoOut.channel[c][j], monoOut[c].channel[0][j]) << c << " " << j;
    }
  }
}

// Two to four filters decimating together give each filter's own output and states, bit for
// bit, across blocks: different signals and states (a lane that took another filter's
// shows), both roundings; and, without the design the lanes hold, each filter's own path.
TEST(HalfBandFilterTest, FiltersTogetherMatchEachAlone) {
  auto sameStates = [](const HalfBandFilter& a, const HalfBandFilter& b) {
    return std::memcmp(a.inputStates, b.inputStates, sizeof a.inputStates) == 0 &&
           std::memcmp(a.outputStates, b.outputStates, sizeof a.outputStates) == 0;
  };
  const double frequencies[4][2] = {{0.013, 0.21}, {0.37, 0.002}, {0.1, 0.11}, {0.45, 0.03}};
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (int count = 2; count <= 4; ++count) {
      for (int channels : {2, 1}) {
        HalfBandFilter together[4], alone[4];
        SignalBuffer in[4], out[4], aloneOut[4];
        HalfBandFilter* filters[4];
        const SignalBuffer* sources[4];
        float* const* destinations[4];
        for (int f = 0; f < count; ++f) {
          together[f] = alone[f] = designedFilter();
          in[f].init(channels, 512);
          out[f].init(channels, 256);
          aloneOut[f].init(channels, 256);
          filters[f] = &together[f];
          sources[f] = &in[f];
          destinations[f] = out[f].channel;
        }
        for (int block = 0; block < 3; ++block) {
          for (int f = 0; f < count; ++f)
            for (int c = 0; c < channels; ++c) {
              const std::vector<float> x = sine(frequencies[f][c], 512 * (block + 1));
              std::copy(x.end() - 512, x.end(), in[f].channel[c]);
            }
          HalfBandFilter::downsampleGroup(filters, sources, destinations, count);
          for (int f = 0; f < count; ++f) {
            alone[f].downsample(in[f], aloneOut[f].channel);
            const std::string where = std::to_string(count) + " filters of " + std::to_string(channels) +
                                      " channels, filter " + std::to_string(f) + ", block " + std::to_string(block);
            for (int c = 0; c < channels; ++c)
              ASSERT_EQ(std::memcmp(out[f].channel[c], aloneOut[f].channel[c], 256 * sizeof(float)), 0)
                  << where << ", channel " << c;
            ASSERT_TRUE(sameStates(together[f], alone[f])) << where;
          }
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
