#include "synth/Envelopes.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "PatchTestKit.h"
#include "synth/Conversions.h"

namespace {

constexpr float kBlockSeconds = 256.0f / 44100.0f;
constexpr float kPointSeconds = 64.0f / 44100.0f;

enum Param {
  kCurveMode = 1, kReleaseMode, kHoldMode, kDelayMode, kAttack, kDecay, kSustain, kRelease,
  kSlope, kHold, kAttackCurve, kDecayCurve, kReleaseCurve, kDelay, kReleaseDelay,
};
using Settings = std::vector<std::pair<int, float>>;

void configure(Patch& patch, int section, int slot, const Settings& settings) {
  for (const auto& [number, value] : settings) patch.set(section, slot, number, value);
}

// A voice that stays active for seconds after its release: a saw under a slow ASDRGain.
void holdVoiceOpen(Patch& patch) {
  patch.create(0, 0, 0);
  patch.create(0, 2, 1);
  patch.connect(0, 0, 1);
  configure(patch, 0, 1, {{kSustain, 0.0f}, {kRelease, 10.0f}, {kReleaseCurve, 0.5f}});
  patch.create(0, 5, 32);
  patch.connect(0, 1, 32);
}

// An Envelope in voice modulator slot 16; returns its points (every 64 samples) over
// `blocks` blocks, with the note released at the start of block `releaseBlock`.
std::vector<float> envelopePoints(const Settings& settings, int blocks, int releaseBlock) {
  Patch patch;
  holdVoiceOpen(patch);
  patch.create(2, 1, 16);
  configure(patch, 2, 16, settings);
  patch.instrument.queueNoteOn(60, 100);
  std::vector<float> points = patch.recordControl(16, releaseBlock);
  patch.instrument.queueNoteOff(60);
  std::vector<float> rest = patch.recordControl(16, blocks - releaseBlock);
  points.insert(points.end(), rest.begin(), rest.end());
  return points;
}

// An ASDRGain in slot 1 over a constant 1 in slot 0: its output is its gain.
void buildGain(Patch& patch, const Settings& settings) {
  placeInVoices(patch.instrument, 0, [](Voice* voice) { return new ConstantSource(0, 1.0f, voice); });
  patch.create(0, 2, 1);
  patch.connect(0, 0, 1);
  configure(patch, 0, 1, settings);
  patch.create(0, 5, 32);
  patch.connect(0, 1, 32);
}

TEST(EnvelopeTest, AttackTimeZeroStartsAtFullLevelAfterTheStartDelay) {
  std::vector<float> points = envelopePoints(
      {{kCurveMode, 1.0f}, {kAttack, 0.0f}, {kDecay, 1.0f}, {kSustain, 0.5f}, {kDecayCurve, 0.5f}, {kDelay, 0.01f}}, 4, 4);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(points[k], 0.0f) << k;  // 0 ... 384 samples: before 441
  EXPECT_NEAR(points[7], 1.0f, 1e-3f);
  EXPECT_LT(points[15], points[7]);  // decaying

  // The gain node ramps from 0 to the curve within its first sample.
  Patch patch;
  buildGain(patch, {{kAttack, 0.0f}, {kDecay, 1.0f}, {kSustain, -6.0f}});
  patch.instrument.queueNoteOn(60, 100);
  std::vector<float> gain = patch.record(1, 1);
  EXPECT_EQ(gain[0], 0.0f);
  EXPECT_NEAR(gain[1], 1.0f, 1e-3f);
}

// A note-on restarts the gain from 0 with the curve: a note played again while its voice
// holds the sustain level fades in afresh instead of jumping from where it was.
TEST(EnvelopeTest, NoteOnRestartsTheGainFromZero) {
  Patch patch;
  buildGain(patch, {{kAttack, 0.1f}, {kDecay, 0.0f}, {kSustain, 0.0f}});
  patch.instrument.queueNoteOn(60, 100);
  std::vector<float> held = patch.record(1, 40);
  ASSERT_NEAR(held.back(), 1.0f, 1e-3f);
  patch.instrument.queueNoteOn(60, 100);
  std::vector<float> again = patch.record(1, 1);
  EXPECT_EQ(again[0], 0.0f);
  EXPECT_LT(again[255], 0.1f);  // 256 samples into a 0.1 s attack
}

TEST(EnvelopeTest, ANoteOffDuringTheAttackReleasesFromTheSustainAtTheDecayEnd) {
  // Rational bends of 0.5 are straight lines: up in 0.1 s, down to 0.5 in 0.1 s, then the
  // release falls at 1 per 0.1 s from 0.5, so it reaches 0 at 0.25 s.
  std::vector<float> points = envelopePoints({{kCurveMode, 1.0f}, {kReleaseMode, 1.0f}, {kAttack, 0.1f},
                                              {kDecay, 0.1f}, {kSustain, 0.5f}, {kRelease, 0.1f},
                                              {kAttackCurve, 0.5f}, {kDecayCurve, 0.5f}, {kReleaseCurve, 0.5f}},
                                             70, 2);
  auto expected = [](double t) {
    if (t < 0.1) return t / 0.1;
    if (t < 0.2) return 1.0 - 0.5 * (t - 0.1) / 0.1;
    if (t < 0.25) return 0.5 - (t - 0.2) / 0.1;
    return 0.0;
  };
  for (size_t k = 0; k < points.size(); ++k) ASSERT_NEAR(points[k], expected(k * kPointSeconds), 1e-3) << k;
}

TEST(EnvelopeTest, ReleaseModesEndlessTimedAndSilent) {
  const float eR = (0.5f / (0.5f + (0.5f - 1.0f) * std::bit_cast<float>(0xBD9A2689u))) * 0.998f + 0.001f;
  EXPECT_NEAR(eR, 0.93, 0.001);
  const int releaseBlock = 4, releasePoint = 4 * releaseBlock;  // 0.0232 s, after the decay end
  auto run = [&](float mode) {
    return envelopePoints({{kReleaseMode, mode}, {kAttack, 0.01f}, {kDecay, 0.01f}, {kSustain, 0.5f},
                           {kRelease, 0.1f}, {kAttackCurve, 0.5f}, {kDecayCurve, 0.5f}, {kReleaseCurve, 0.5f}},
                          200, releaseBlock);
  };
  const int pointsPerRelease = static_cast<int>(0.1f / kPointSeconds);  // 68

  std::vector<float> endless = run(0.0f);
  EXPECT_NEAR(endless[releasePoint], 0.5f, 1e-4f);
  // Falls by 1 - eR every release time and never reaches zero.
  double ratio = endless[releasePoint + pointsPerRelease] / endless[releasePoint];
  EXPECT_NEAR(ratio, std::pow(1.0 - eR, pointsPerRelease * kPointSeconds / 0.1), 1e-3);
  EXPECT_GT(endless.back(), 0.0f);

  std::vector<float> timed = run(1.0f);
  EXPECT_NEAR(timed[releasePoint], 0.5f, 1e-4f);
  for (int k = releasePoint + 1; k <= releasePoint + pointsPerRelease; ++k) ASSERT_LE(timed[k], timed[k - 1]) << k;
  EXPECT_GT(timed[releasePoint + 10], 0.0f);
  for (size_t k = releasePoint + pointsPerRelease + 1; k < timed.size(); ++k) ASSERT_EQ(timed[k], 0.0f) << k;

  std::vector<float> silent = run(2.0f);
  EXPECT_NEAR(silent[releasePoint - 1], 0.5f, 1e-4f);
  for (size_t k = releasePoint; k < silent.size(); ++k) ASSERT_EQ(silent[k], 0.0f) << k;
}

TEST(EnvelopeTest, ExponentialBendOfOneHalfCoversNinetyThreePercent) {
  // (1 - (1 - e)^(1/2)) / e at half the attack, with e = 0.929.
  std::vector<float> points = envelopePoints({{kAttack, 0.1f}, {kDecay, 1.0f}, {kSustain, 1.0f}, {kAttackCurve, 0.5f}},
                                             20, 20);
  float half = points[34] + (points[35] - points[34]) * (0.05f - 34 * kPointSeconds) / kPointSeconds;
  EXPECT_NEAR(half, 0.7898, 0.002);
  EXPECT_NEAR(points[69], 1.0f, 2e-3f);  // 0.1006 s: at the top
}

TEST(EnvelopeTest, SustainSlopesBySixDecibelsPerDoubling) {
  struct Case {
    float slope;   // ASDRGain parameter, dB per second
    double factor; // gain one second into the sustain, over the sustain level
  };
  const Case cases[] = {{6.0f, 2.0}, {-6.0f, 0.5}, {3.0f, std::sqrt(2.0)}, {0.01f, 1.0}, {-0.005f, 1.0}};
  const float level = decibelsToGain(-6.0f);
  for (const Case& c : cases) {
    Patch patch;
    buildGain(patch, {{kAttack, 0.01f}, {kDecay, 0.01f}, {kSustain, -6.0f}, {kSlope, c.slope}});
    patch.instrument.queueNoteOn(60, 100);
    std::vector<float> gain = patch.record(1, 200);
    const int oneSecondIn = static_cast<int>(1.02 * 44100.0);
    EXPECT_NEAR(gain[oneSecondIn] / level, c.factor, 2e-3 * c.factor) << c.slope;
  }

  // The Envelope takes x and slopes by 20 log10(x + 1) dB per second; 0 is flat.
  std::vector<float> rising = envelopePoints({{kAttack, 0.01f}, {kDecay, 0.01f}, {kSustain, 0.25f}, {kSlope, 1.0f}}, 200, 200);
  int oneSecondIn = static_cast<int>(1.02f / kPointSeconds);
  EXPECT_NEAR(rising[oneSecondIn] / 0.25, std::pow(2.0, 20.0 * std::log10(2.0) / 6.0 * (oneSecondIn * kPointSeconds - 0.02)),
              2e-3);
  std::vector<float> flat = envelopePoints({{kAttack, 0.01f}, {kDecay, 0.01f}, {kSustain, 0.25f}, {kSlope, 0.0f}}, 200, 200);
  EXPECT_EQ(flat[oneSecondIn], 0.25f);
}

TEST(EnvelopeTest, GainStepsPerSampleOnlyNearASegmentChange) {
  // Kinks of the piecewise-linear gain in one block, on and off the 64-sample grid.
  auto kinks = [](const std::vector<float>& gain, int block, bool onGrid) {
    int count = 0;
    for (int j = block * 256 + 1; j < block * 256 + 255; ++j)
      count += (j % 64 == 0) == onGrid && std::fabs(gain[j + 1] - 2.0f * gain[j] + gain[j - 1]) > 1e-6f;
    return count;
  };
  // Inside a curved decay the gain bends only every 64 samples.
  Patch curved;
  buildGain(curved, {{kAttack, 0.05f}, {kDecay, 0.2f}, {kSustain, -20.0f}, {kAttackCurve, 0.5f}, {kDecayCurve, 0.5f}});
  curved.instrument.queueNoteOn(60, 100);
  std::vector<float> gain = curved.record(1, 21);
  EXPECT_EQ(kinks(gain, 20, false), 0);
  EXPECT_EQ(kinks(gain, 20, true), 3);

  // Straight segments meet at the attack end, sample 2205, and the gain turns right there.
  Patch straight;
  buildGain(straight, {{kCurveMode, 1.0f}, {kAttack, 0.05f}, {kDecay, 0.2f}, {kSustain, -20.0f},
                       {kAttackCurve, 0.5f}, {kDecayCurve, 0.5f}});
  straight.instrument.queueNoteOn(60, 100);
  gain = straight.record(1, 10);
  EXPECT_GE(kinks(gain, 8, false), 1);  // the corner falls between two samples
  EXPECT_LE(kinks(gain, 8, false), 2);
  EXPECT_GT(gain[2205], gain[2204]);
  EXPECT_LT(gain[2207], gain[2206]);
}

TEST(EnvelopeTest, AGatedVoiceEndsOnceItsReleaseFallsBelowMinus72Decibels) {
  Patch patch;
  buildGain(patch, {{kAttack, 0.001f}, {kDecay, 0.001f}, {kSustain, 0.0f}, {kRelease, 0.1f}, {kReleaseCurve, 0.5f}});
  Voice* voice = patch.instrument.voices[0].get();
  patch.instrument.queueNoteOn(60, 100);
  for (int b = 0; b < 10; ++b) patch.render();
  ASSERT_TRUE(voice->gated);
  patch.instrument.queueNoteOff(60);
  int blocks = 0;
  while (voice->isActive() && blocks < 1000) {
    patch.render();
    ++blocks;
  }
  // 1 * (1 - eR)^(r / 0.1) = 10^(-72/20) at r = 0.1 ln(10^-3.6) / ln(1 - eR); the voice
  // stops after the first block that ends past it.
  const double eR = 0.5 / (0.5 + 0.5 * 0.07526881) * 0.998 + 0.001;
  double seconds = 0.1 * std::log(std::pow(10.0, -3.6)) / std::log(1.0 - eR);
  EXPECT_NEAR(blocks, std::ceil(seconds / kBlockSeconds), 1.0);
  EXPECT_FALSE(patch.voiceNode(1)->isSounding(true));
}

// A source whose every sample differs: 0.1 + j / 300 on the left, its negation on the right.
class RampSource : public Node {
 public:
  RampSource(int index, Voice* voice) : Node(nullptr, voice, index, 0, 0, 0, 1, 1) {}
  static float value(int j) { return 0.1f + static_cast<float>(j) / 300.0f; }
  void process() override {
    for (int j = 0; j < 256; ++j) outputs[0]->channel[0][j] = value(j), outputs[0]->channel[1][j] = -value(j);
  }
  bool isSounding(bool query) override { return soundingMemo = query; }
  bool isEnvelopeGated() override { return false; }
};

// In the sustain the gain stands still, and each sample is its input (with the buffer's
// denormal noise) times the gain: the output's bits, held from the sample-by-sample ramp,
// under both roundings.
TEST(EnvelopeTest, SustainOutputBitsAreTheHeldOnes) {
  for (auto [rounding, held] : {std::pair{FE_TOWARDZERO, 0xedbfb1625a2880aaull}, std::pair{FE_TONEAREST, 0xd9ebb56854eb6b13ull}}) {
    restartBufferSeeds();
    Patch patch;
    std::fesetround(rounding);
    placeInVoices(patch.instrument, 0, [](Voice* voice) { return new RampSource(0, voice); });
    patch.create(0, 2, 1);
    patch.connect(0, 0, 1);
    configure(patch, 0, 1, {{kAttack, 0.01f}, {kDecay, 0.01f}, {kSustain, -7.0f}});
    patch.create(0, 5, 32);
    patch.connect(0, 1, 32);
    patch.instrument.queueNoteOn(60, 100);
    for (int b = 0; b < 8; ++b) patch.render();  // past the attack and decay
    const auto* envelope = static_cast<const ASDRGain*>(patch.voiceNode(1));
    uint64_t hash = kFloatBitsHashStart;
    for (int b = 0; b < 4; ++b) {
      patch.render();
      ASSERT_EQ(envelope->gainIncrement, 0.0f);
      for (int c = 0; c < 2; ++c) hash = hashFloatBits(hash, envelope->outputs[0]->channel[c], 256);
    }
    EXPECT_EQ(hash, held) << (rounding == FE_TONEAREST ? "to nearest" : "toward zero");
  }
}

}  // namespace
