#include "synth/fx/Filter.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "FxTestKit.h"

namespace {

constexpr int kFilterCode = 1;
constexpr size_t kFrames = 16384;

struct FilterSetup {
  int type = 0, slope = 1;
  float cutoff = 81.0f;  // 880 Hz
  float resonance = 0.0f, width = 0.0f, bandwidth = 0.0f;
};

void configure(FxRig& rig, const FilterSetup& f) {
  rig.set(1, static_cast<float>(f.type));
  rig.set(2, static_cast<float>(f.slope));
  rig.set(3, f.cutoff);
  rig.set(4, f.resonance);
  rig.set(5, f.width);
  rig.set(6, f.bandwidth);
}

// Impulse response of an instrument-level filter (no key tracking).
std::vector<float> impulseResponse(const FilterSetup& f) {
  FxRig rig(kFilterCode);
  configure(rig, f);
  return rig.run(impulse(kFrames)).left;
}

double passBand(const std::vector<float>& h, int type) {
  return type == Filter::kHighPass ? magnitudeAt(h, kRate / 2) : magnitudeAt(h, 0.0);
}

TEST(FilterTest, LowAndHighPassFollowButterworthResponses) {
  const double cutoff = 880.0;
  const int orders[] = {1, 2, 4};
  for (int type : {Filter::kLowPass, Filter::kHighPass}) {
    for (int slope = 0; slope < 3; ++slope) {
      std::vector<float> h = impulseResponse({.type = type, .slope = slope});
      double reference = passBand(h, type);
      for (double f : {cutoff / 4, cutoff / 2, cutoff, cutoff * 2, cutoff * 4}) {
        double expected = type == Filter::kLowPass ? butterworthLowPass(f, cutoff, orders[slope])
                                                   : butterworthHighPass(f, cutoff, orders[slope]);
        EXPECT_NEAR(decibels(magnitudeAt(h, f) / reference), decibels(expected), 0.02)
            << "type " << type << " slope " << slope << " at " << f << " Hz";
      }
      EXPECT_NEAR(decibels(magnitudeAt(h, cutoff) / reference), -3.01, 0.02) << "type " << type << " slope " << slope;
    }
  }
}

TEST(FilterTest, BandPassEdgesSitAnOctaveEachSideForBandwidthTwo) {
  for (int slope : {1, 2}) {
    int order = slope == 1 ? 2 : 4;
    FxRig rig(kFilterCode);
    configure(rig, {.type = Filter::kBandPass, .slope = slope, .cutoff = semitonesFor(1000.0), .bandwidth = 2.0f});
    std::vector<float> h = rig.run(impulse(kFrames)).left;
    auto expected = [&](double f) { return butterworthLowPass(f, 2000.0, order) * butterworthHighPass(f, 500.0, order); };
    double centre = magnitudeAt(h, 1000.0);
    for (double f : {250.0, 500.0, 2000.0, 4000.0})
      EXPECT_NEAR(decibels(magnitudeAt(h, f) / centre), decibels(expected(f) / expected(1000.0)), 0.02)
          << "slope " << slope << " at " << f << " Hz";
    // Low-pass and high-pass pairs plus the peak section.
    if (slope == 2) {
      EXPECT_EQ(static_cast<Filter*>(rig.node())->left.sectionCount, 5);
    }
  }
}

TEST(FilterTest, FrequenciesAreClampedToTwentyHertzAndTheUpperLimit) {
  struct Case {
    int type;
    float cutoff;
    double limit;
  };
  // 0.45 * 44100 = 19845 Hz at the top; 440 Hz * 2^(131/12) would be far above Nyquist.
  const Case cases[] = {{Filter::kLowPass, 200.0f, 19845.0}, {Filter::kLowPass, 135.0f, 19845.0},
                        {Filter::kHighPass, -50.0f, 20.0}, {Filter::kHighPass, 10.0f, 20.0}};
  for (const Case& c : cases) {
    std::vector<float> h = impulseResponse({.type = c.type, .slope = 1, .cutoff = c.cutoff});
    double reference = passBand(h, c.type);
    for (double f : {c.limit / 2, c.limit, c.limit * 1.05}) {
      if (f >= kRate / 2) continue;
      double expected =
          c.type == Filter::kLowPass ? butterworthLowPass(f, c.limit, 2) : butterworthHighPass(f, c.limit, 2);
      EXPECT_NEAR(decibels(magnitudeAt(h, f) / reference), decibels(expected), 0.02)
          << "cutoff " << c.cutoff << " at " << f << " Hz";
    }
  }
}

TEST(FilterTest, PeakStageSetsTheResonanceAndTheGainCompensatesForIt) {
  struct Case {
    float resonance, width;
  };
  const Case cases[] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.3f}, {12.0f, 0.5f}, {24.0f, 0.0f}};
  const double cutoff = 880.0;
  for (const Case& c : cases) {
    std::vector<float> h = impulseResponse({.type = Filter::kLowPass, .slope = 1, .resonance = c.resonance, .width = c.width});
    double gain = 2.0 / (std::pow(10.0, (c.resonance / 1.2 + 18.0) / 20.0) * (0.5 * c.width + 0.4));
    EXPECT_NEAR(magnitudeAt(h, 0.0), gain, gain * 1e-4) << "resonance " << c.resonance << " width " << c.width;
    // At the cutoff the peak adds its full gain to the low-pass's -3 dB.
    EXPECT_NEAR(decibels(magnitudeAt(h, cutoff) / gain), -3.01 + c.resonance, 0.02)
        << "resonance " << c.resonance << " width " << c.width;
  }
}

// Analog peaking section (s^2 + (V/Q) s + 1) / (s^2 + s/Q + 1) at the warped frequency.
double peakingReference(double f, double centre, double gainDb, double q) {
  double w = std::tan(std::numbers::pi * f / kRate) / std::tan(std::numbers::pi * centre / kRate);
  double v = std::pow(10.0, gainDb / 20.0);
  double real = 1.0 - w * w;
  return std::sqrt((real * real + std::pow(v / q * w, 2)) / (real * real + std::pow(w / q, 2)));
}

TEST(FilterTest, ResonanceWidthSetsThePeakQuality) {
  struct Case {
    float width;
    double q;  // (1 - w / (w + (w - 1) * -0.04166669)) * 100 + 1.1
  };
  const Case cases[] = {{0.0f, 101.1}, {0.3f, 9.96076}, {0.8f, 2.13093}, {1.0f, 1.1}};
  const double cutoff = 880.0;
  for (const Case& c : cases) {
    std::vector<float> h = impulseResponse({.slope = 1, .resonance = 12.0f, .width = c.width});
    double gain = 2.0 / (std::pow(10.0, (12.0 / 1.2 + 18.0) / 20.0) * (0.5 * c.width + 0.4));
    for (double f : {cutoff / 2, cutoff * 0.9, cutoff * 0.99, cutoff * 1.1, cutoff * 1.5}) {
      double lift = magnitudeAt(h, f) / (gain * butterworthLowPass(f, cutoff, 2));
      EXPECT_NEAR(decibels(lift), decibels(peakingReference(f, cutoff, 12.0, c.q)), 0.02)
          << "width " << c.width << " at " << f << " Hz";
    }
  }
}

TEST(FilterTest, VoiceFilterTracksThePitchWithinItsCutoffRange) {
  struct Case {
    float note, cutoff;
    double frequency, keyGain;  // keyGain: 1 / (k / 12 + 1) with k clamped to 0 ... 96
  };
  const Case cases[] = {
      {60.0f, 12.0f, 440.0 * std::pow(2.0, 3.0 / 12.0), 0.5},  // 523.25 Hz
      {72.0f, 0.0f, 440.0 * std::pow(2.0, 3.0 / 12.0), 1.0},
      {60.0f, -10.0f, 440.0 * std::pow(2.0, -9.0 / 12.0), 1.0},  // clamped to k = 0
      {60.0f, 120.0f, 19845.0, 1.0 / 9.0},                        // k = 96, then the frequency limit
  };
  for (const Case& c : cases) {
    FxRig rig(kFilterCode, 0);
    configure(rig, {.type = Filter::kLowPass, .slope = 1, .cutoff = c.cutoff});
    rig.setPitch(c.note);
    std::vector<float> h = rig.run(impulse(kFrames)).left;
    double gain = 2.0 / (std::pow(10.0, 18.0 / 20.0) * 0.4 * c.keyGain);
    EXPECT_NEAR(magnitudeAt(h, 0.0), gain, gain * 1e-4) << "note " << c.note << " cutoff " << c.cutoff;
    EXPECT_NEAR(decibels(magnitudeAt(h, c.frequency) / gain), -3.01, 0.02) << "note " << c.note << " cutoff " << c.cutoff;
  }
}

TEST(FilterTest, FastSweepsRefineTheSegmentsUntilStepsStayWithinFourPercent) {
  struct Case {
    double semitonesPerBlock;
    int segmentLength;  // largest power of two with 2^(speed * L / 256 / 12) <= 1.04
  };
  const Case cases[] = {{0.5, 256}, {6.0, 16}, {48.0, 2}, {200.0, 1}};
  for (const Case& c : cases) {
    FxRig rig(kFilterCode);
    configure(rig, {.type = Filter::kLowPass, .slope = 1, .cutoff = 40.0f});
    rig.modulate(1, 3, 256, [&](double t) { return c.semitonesPerBlock * t / 256.0; });
    rig.run(impulse(512));
    EXPECT_EQ(static_cast<Filter*>(rig.node())->segmentLength, c.segmentLength) << c.semitonesPerBlock;
  }
  // A resonance step of more than 1 % between segment ends refines as well.
  FxRig rig(kFilterCode);
  configure(rig, {.slope = 1, .cutoff = 80.0f, .resonance = 10.0f});
  rig.modulate(3, 3, 256, [](double t) { return t / 256.0; });  // 1 dB per block: 10 % at the start
  rig.run(impulse(256));
  EXPECT_EQ(static_cast<Filter*>(rig.node())->segmentLength, 16);
}

TEST(FilterTest, AdaptiveSweepMatchesAPerSampleDesign) {
  // A sine through a cutoff sweep of 4 octaves in 12 blocks, modulated by a one-point
  // signal (refined segments) and by a 256-point one (a design every sample).
  auto sweep = [](double t) { return 48.0 * std::min(t / (12.0 * 256.0), 1.0); };
  Stereo input = sine(16 * 256, 1500.0);
  Stereo out[2];
  for (int k = 0; k < 2; ++k) {
    FxRig rig(kFilterCode);
    configure(rig, {.type = Filter::kLowPass, .slope = 2, .cutoff = 60.0f, .resonance = 6.0f, .width = 0.5f});
    rig.modulate(1, 3, k == 0 ? 256 : 1, sweep);
    out[k] = rig.run(input);
  }
  double worst = 0.0, peak = 0.0;
  for (size_t j = 0; j < input.left.size(); ++j) {
    worst = std::max(worst, std::abs(static_cast<double>(out[0].left[j] - out[1].left[j])));
    peak = std::max(peak, std::abs(static_cast<double>(out[1].left[j])));
  }
  EXPECT_GT(peak, 0.1);
  EXPECT_LT(worst, 0.01 * peak);
}

TEST(FilterTest, OutOfRangeTypesAndSlopesActAsTheNearestValidOnes) {
  struct Case {
    float type, slope;
    int validType, validSlope;
  };
  const Case cases[] = {{5.0f, 1.0f, 2, 1}, {-3.0f, 1.0f, 0, 1}, {0.0f, 7.0f, 0, 2}, {1.0f, -1.0f, 1, 0},
                        {2.9f, 2.5f, 2, 2}};
  for (const Case& c : cases) {
    FxRig odd(kFilterCode), valid(kFilterCode);
    configure(odd, {.bandwidth = 1.0f});
    configure(valid, {.type = c.validType, .slope = c.validSlope, .bandwidth = 1.0f});
    odd.set(1, c.type);
    odd.set(2, c.slope);
    std::vector<float> a = odd.run(impulse(1024)).left, b = valid.run(impulse(1024)).left;
    // Only the tiny denormal guard noise of the two rigs' buffers differs.
    for (size_t j = 0; j < a.size(); ++j) ASSERT_NEAR(a[j], b[j], 1e-12) << c.type << " " << c.slope << " at " << j;
  }
}

TEST(FilterTest, SmallChangesGlideAcrossTheBlockAndStepsApplyWithinASample) {
  // A constant input through a low-pass (unity gain at 0 Hz for every coefficient set
  // on the way), so the output follows the compensation gain.
  Stereo dc = silence(1024);
  std::fill(dc.left.begin(), dc.left.end(), 1.0f);
  auto gainFor = [](double resonance) { return 2.0 / (std::pow(10.0, (resonance / 1.2 + 18.0) / 20.0) * 0.65); };
  struct Case {
    float from, to;
    int length;  // samples over which the gain moves
  };
  // Within 1 % the block keeps one segment; a larger step splits it down to one sample.
  const Case cases[] = {{12.0f, 12.1f, 256}, {0.0f, 12.0f, 1}, {12.0f, 11.0f, 1}};
  for (const Case& c : cases) {
    FxRig rig(kFilterCode);
    configure(rig, {.slope = 2, .cutoff = 100.0f, .resonance = c.from, .width = 0.5f});
    rig.run(dc);
    rig.set(4, c.to);
    Stereo out = rig.run(dc);
    double from = gainFor(c.from), to = gainFor(c.to);
    for (size_t j : {1, 64, 128, 192, 255}) {
      double expected = from + (to - from) * std::min(1.0, static_cast<double>(j) / c.length);
      // A step rings a little as the sections switch within one sample.
      double tolerance = (c.length == 1 ? 0.3 : 0.02) * std::abs(to - from);
      EXPECT_NEAR(out.left[j], expected, tolerance) << c.from << " to " << c.to << " dB at " << j;
    }
  }
  // A new type is designed at once: a high-pass stops the constant within a few samples.
  FxRig rig(kFilterCode);
  configure(rig, {.slope = 2, .cutoff = 100.0f, .width = 0.5f});
  rig.run(dc);
  rig.set(1, Filter::kHighPass);
  EXPECT_LT(std::abs(rig.run(dc).left[64]), 0.01);
}

TEST(FilterTest, WithoutAnInputTheOutputIsSilent) {
  FxRig rig(kFilterCode);
  configure(rig, {});
  rig.audioGraph().slots[FxRig::kNodeSlot]->inputs[0] = NodeInput();
  Stereo out = rig.run(impulse(256, 1.0f, 1.0f));
  for (float x : out.left) EXPECT_EQ(x, 0.0f);
}

// A steady filter's output bits, held from the sample-by-sample gain ramp and the sections'
// own loops, under both roundings: a low-pass of two, three and five sections (with the
// resonance section), a high-pass and a band-pass, on a noisy input.
TEST(FilterTest, SteadyOutputBitsAreTheHeldOnes) {
  struct Case {
    FilterSetup setup;
    int rounding;
    uint64_t hash;
  };
  const Case cases[] = {
      {{0, 1, 90.0f, 2.0f, 0.3f, 0.0f}, FE_TOWARDZERO, 0x6d129099e199b8eeull},
      {{0, 2, 60.0f, 6.0f, 0.5f, 0.0f}, FE_TOWARDZERO, 0x5458f4fe72b5ede5ull},
      {{0, 4, 70.0f, 3.0f, 0.5f, 0.0f}, FE_TONEAREST, 0x117a375e86b3679bull},
      {{1, 2, 50.0f, 0.0f, 0.0f, 0.0f}, FE_TONEAREST, 0x52bcb051c3cb4af7ull},
      {{2, 1, 75.0f, 4.0f, 0.2f, 1.0f}, FE_TOWARDZERO, 0x8bc5a96a2bd236cdull},
  };
  Stereo input = silence(16 * 256);
  uint32_t seed = 11;
  for (size_t j = 0; j < input.left.size(); ++j) {
    seed = seed * 1234567u + 890123u;
    input.left[j] = static_cast<float>(static_cast<int32_t>(seed)) / 4294967296.0f;
    input.right[j] = static_cast<float>(0.3 * std::sin(0.02 * j)) - input.left[j];
  }
  for (const Case& c : cases) {
    restartBufferSeeds();
    std::fesetround(c.rounding);
    FxRig rig(kFilterCode);
    configure(rig, c.setup);
    const Stereo out = rig.run(input);
    std::fesetround(FE_TONEAREST);
    uint64_t hash = kFloatBitsHashStart;
    for (const std::vector<float>* channel : {&out.left, &out.right})
      hash = hashFloatBits(hash, channel->data(), channel->size());
    EXPECT_EQ(hash, c.hash) << "type " << c.setup.type << ", slope " << c.setup.slope;
  }
}

}  // namespace
