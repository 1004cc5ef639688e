#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

#include "FxTestKit.h"
#include "base/Noise.h"
#include "synth/fx/Chorus.h"

namespace {

constexpr int kChorusCode = 11;
constexpr double kPi = std::numbers::pi;

struct Taps {
  float taps = 1, base = 0.01f, depth = 0.0f, rate = 0.0f, spread = 0.0f, offset = 0.0f, noise = 0.0f;
  float dry = -200.0f, wet = 0.0f, noiseFrequency = 0.0f, persistence = 0.0f;
};

FxRig& configure(FxRig& rig, const Taps& t) {
  const float values[] = {t.taps, t.base, t.depth, t.rate, t.spread, t.offset,
                          t.noise, t.dry, t.wet, t.noiseFrequency, t.persistence};
  for (int i = 0; i < 11; ++i) rig.set(i + 1, values[i]);
  return rig;
}

// Amount and centre of the output around a delay of `frames` samples after frame e.
struct Arrival {
  double amount, centre;
};

Arrival arrivalNear(const std::vector<float>& x, size_t e, double frames, int halfWidth = 4) {
  double sum = 0.0, moment = 0.0;
  long middle = static_cast<long>(e) + static_cast<long>(std::floor(frames));
  for (long n = middle - halfWidth; n <= middle + halfWidth + 1; ++n) {
    sum += x[n];
    moment += x[n] * static_cast<double>(n - static_cast<long>(e));
  }
  return {sum, sum != 0.0 ? moment / sum : 0.0};
}

TEST(ChorusTest, FixedTapsAreDelaysClampedToTheirRange) {
  struct Case {
    float taps, base, delaySlot;
    double frames, amount;
  };
  const Case cases[] = {
      {1.0f, 0.01f, 0.0f, 441.0, 1.0},
      {1.0f, 0.5f, 0.0f, 0.19 * kRate, 1.0},     // clamped to 0.19 s
      {1.0f, -1.0f, 0.0f, 0.0001 * kRate, 1.0},  // clamped to 0.0001 s, 4.41 samples
      {1.0f, 0.05f, 0.02f, 0.07 * kRate, 1.0},   // modulation slot 1 adds seconds
      {3.0f, 0.01f, 0.0f, 441.0, 3.0},           // three taps at the same delay
      {9.0f, 0.01f, 0.0f, 441.0, 4.0},           // at most four
      {0.0f, 0.01f, 0.0f, 441.0, 1.0},           // at least one
  };
  for (const Case& c : cases) {
    FxRig rig(kChorusCode);
    configure(rig, {.taps = c.taps, .base = c.base});
    if (c.delaySlot != 0.0f) rig.modulate(1, 3, 256, [](double) { return 1.0; }, c.delaySlot);
    Stereo out = rig.run(impulse(9000));
    for (const std::vector<float>* channel : {&out.left, &out.right}) {
      Arrival a = arrivalNear(*channel, 0, c.frames);
      EXPECT_NEAR(a.amount, c.amount, 1e-4) << c.taps << " taps, base " << c.base;
      EXPECT_NEAR(a.centre, c.frames, 0.01) << c.taps << " taps, base " << c.base;
    }
  }
}

TEST(ChorusTest, TapAnglesSpreadAcrossTapsAndChannels) {
  struct Case {
    float taps, spread, offset;
    double left[2], right[2];  // sin(angle) of each tap
  };
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {2.0f, 1.0f, 0.5f, {-1.0, 1.0}, {1.0, -1.0}},  // left -pi/2, pi/2; right pi/2, 3pi/2
      {2.0f, 0.5f, 0.5f, {-h, h}, {h, h}},           // left -pi/4, pi/4; right pi/4, 3pi/4
      {2.0f, 0.5f, 0.0f, {0.0, 1.0}, {0.0, 1.0}},
  };
  const double base = 0.05, depth = 0.01;
  for (const Case& c : cases) {
    FxRig rig(kChorusCode);
    configure(rig, {.taps = c.taps, .base = 0.05f, .depth = 0.01f, .spread = c.spread, .offset = c.offset});
    Stereo out = rig.run(impulse(4096));
    for (int side = 0; side < 2; ++side) {
      const std::vector<float>& channel = side == 0 ? out.left : out.right;
      const double* sines = side == 0 ? c.left : c.right;
      double expectedTotal = 0.0, found = 0.0;
      for (int m = 0; m < 2; ++m) {
        double frames = (base + depth * sines[m]) * kRate;
        Arrival a = arrivalNear(channel, 0, frames, 2);
        EXPECT_GT(a.amount, 0.99) << "spread " << c.spread << " offset " << c.offset << " side " << side << " tap " << m;
        EXPECT_NEAR(a.centre, frames, 0.01) << "spread " << c.spread << " offset " << c.offset << " side " << side;
        expectedTotal += 1.0;
      }
      for (float x : channel) found += x;
      EXPECT_NEAR(found, expectedTotal, 1e-4);
    }
  }
}

// Arrival delays, in samples, of the echoes of an impulse train: frame e is read
// back at the frame n where n - D(n) = e. The taps are set at block ends and glide
// linearly in between, so D is taken at block ends and interpolated. The centre of
// a moving tap's two or three samples is within a tenth of a sample of the crossing.
template <typename Delay>
double solveArrival(size_t e, Delay exactFrames) {
  auto delayFrames = [&](double n) {
    double block = std::floor(n / 256.0) * 256.0, f = (n - block) / 256.0;
    return exactFrames(block) * (1.0 - f) + exactFrames(block + 256.0) * f;
  };
  double n = static_cast<double>(e) + delayFrames(static_cast<double>(e));
  for (int k = 0; k < 20; ++k) n = static_cast<double>(e) + delayFrames(n);
  return n - static_cast<double>(e);
}

TEST(ChorusTest, LfoSweepsTheTapsAtItsRateWithTheStereoOffset) {
  struct Case {
    float rate, rateSlot;  // a rate modulation counts fully at a segment's start, half at its end
  };
  const Case cases[] = {{1.5f, 0.0f}, {0.5f, 2.0f / 3.0f}};
  const double base = 0.02, depth = 0.004, rate = 1.5;
  for (const Case& c : cases) {
    FxRig rig(kChorusCode);
    configure(rig, {.base = 0.02f, .depth = 0.004f, .rate = c.rate, .spread = 1.0f, .offset = 0.25f});
    if (c.rateSlot != 0.0f) rig.modulate(3, 3, 256, [](double) { return 1.0; }, c.rateSlot);
    const size_t period = 1000, count = 80;
    Stereo input = silence(period * count + 2000);
    for (size_t k = 0; k < count; ++k) input.left[k * period] = input.right[k * period] = 1.0f;
    Stereo out = rig.run(input);
    for (int side = 0; side < 2; ++side) {
      // One tap at angle (0 -/+ 0.25) * 2 pi plus the LFO phase.
      double shift = (side == 0 ? -0.25 : 0.25) * 2.0 * kPi;
      auto delay = [&](double n) { return (base + depth * std::sin(2.0 * kPi * rate * n / kRate + shift)) * kRate; };
      const std::vector<float>& channel = side == 0 ? out.left : out.right;
      for (size_t k = 1; k < count; ++k) {
        double frames = solveArrival(k * period, delay);
        Arrival a = arrivalNear(channel, k * period, frames, 3);
        // A moving tap reads the impulse a little faster or slower than it was written.
        EXPECT_NEAR(a.amount, 1.0, 0.1) << "rate " << c.rate << " side " << side << " impulse " << k;
        EXPECT_NEAR(a.centre, frames, 0.15) << "rate " << c.rate << " side " << side << " impulse " << k;
      }
    }
  }
}

TEST(ChorusTest, NoiseMovesEachTapAlongItsOwnOffsetsInSongTime) {
  const double base = 0.02, depth = 0.01, noiseDepth = 0.002, frequency = 3.0, persistence = 0.5;
  FxRig rig(kChorusCode);
  rig.instrument.songBeat = 10.0f;  // 5 s at 2 beats per second
  configure(rig, {.taps = 2, .base = 0.02f, .depth = 0.01f, .spread = 0.5f, .noise = 0.002f,
                  .noiseFrequency = 3.0f, .persistence = 0.5f});
  const size_t period = 1500, count = 40;
  Stereo input = silence(period * count + 2000);
  for (size_t k = 0; k < count; ++k) input.left[k * period] = 1.0f;
  Stereo out = rig.run(input);
  buildNoiseTables();
  const int seeds[] = {0, 288};
  for (int m = 0; m < 2; ++m) {
    uint32_t state = noiseSeed(seeds[m]);
    double offsets[5];
    for (double& o : offsets) o = noiseRandom(state) * 65536.0f;
    auto delay = [&](double n) {
      double seconds = 5.0 + n / kRate, noise = 0.0;
      for (int k = 0; k < 5; ++k)
        noise += simplexNoise1(offsets[k] + seconds * frequency * std::pow(2.0, k)) * std::pow(persistence, k);
      return (base + depth * m + noiseDepth * noise) * kRate;  // tap 1 sits at angle pi/2
    };
    double spreadSeen = 0.0;
    for (size_t k = 1; k < count; ++k) {
      double frames = solveArrival(k * period, delay);
      Arrival a = arrivalNear(out.left, k * period, frames, 3);
      EXPECT_NEAR(a.amount, 1.0, 0.1) << "tap " << m << " impulse " << k;
      EXPECT_NEAR(a.centre, frames, 0.15) << "tap " << m << " impulse " << k;
      spreadSeen = std::max(spreadSeen, std::abs(frames - (base + depth * m) * kRate));
    }
    EXPECT_GT(spreadSeen, 10.0) << "the noise moves tap " << m;
  }
}

TEST(ChorusTest, DryAndWetLevelsMixTheRing) {
  FxRig rig(kChorusCode);
  configure(rig, {.taps = 2, .base = 0.01f, .dry = -6.0f, .wet = -12.0f});
  rig.modulate(7, 3, 256, [](double) { return 1.0; }, 6.0f);  // dry to 0 dB
  Stereo out = rig.run(impulse(1024));
  EXPECT_NEAR(out.left[0], 1.0, 1e-5);
  EXPECT_NEAR(out.left[441], 2.0 * std::pow(10.0, -12.0 / 20.0), 1e-5);
}

}  // namespace
