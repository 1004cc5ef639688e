#include "synth/fx/Reverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "FxTestKit.h"

namespace {

constexpr int kReverb = 12;
// The lengths of size 33 m, room shape 0, at 44100 Hz.
constexpr double kLengths[4] = {4410.0, 6972.651, 9780.057, 11998.287};

// A reverb on the instrument graph, with parameters 1 ... 11 as a song record sends them:
// room shape, matrix, size, low decay, high decay, modulation rate and depth, input and
// output angle, dry and wet level.
struct ReverbRig : FxRig {
  explicit ReverbRig(std::initializer_list<float> parameters) : FxRig(kReverb, 1) {
    int number = 1;
    for (float value : parameters) set(number++, value);
  }
};

// The signal `frames` later, padded with silence in front.
Stereo delayed(const Stereo& s, size_t frames) {
  Stereo out = silence(s.left.size());
  for (size_t j = frames; j < s.left.size(); ++j) out.left[j] = s.left[j - frames], out.right[j] = s.right[j - frames];
  return out;
}

// Seconds per halving for a decay in dB per second, and the gain of one pass of `seconds`.
double passGain(double decay, double seconds) { return std::exp2(-seconds / (-6.0 / (decay + 0.01))); }

// The block-wise level of a signal in dB, over windows of `window` frames.
std::vector<double> levels(const std::vector<float>& x, size_t window) {
  std::vector<double> db;
  for (size_t at = 0; at + window <= x.size(); at += window) {
    double energy = 0.0;
    for (size_t j = at; j < at + window; ++j) energy += double(x[j]) * x[j];
    db.push_back(10.0 * std::log10(energy / window + 1e-300));
  }
  return db;
}

// Least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
  double mx = 0, my = 0;
  for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
  mx /= x.size(), my /= y.size();
  double num = 0, den = 0;
  for (size_t i = 0; i < x.size(); ++i) num += (x[i] - mx) * (y[i] - my), den += (x[i] - mx) * (x[i] - mx);
  return num / den;
}

TEST(ReverbTest, IdentityMatrixMakesFourCombsWithTheRoomsLineLengths) {
  // Matrix 16, equal decays (no damping), no modulation, angles 0, dry off.
  ReverbRig rig({0, 16, 33, -25, -25, 0, 0, 0, 0, -200, 0});
  Stereo right = rig.run(impulse(40000, 0.0f, 1.0f));
  ReverbRig rig2({0, 16, 33, -25, -25, 0, 0, 0, 0, -200, 0});
  Stereo left = rig2.run(impulse(40000, 1.0f, 0.0f));

  // The right input feeds lines 0 and 2 (the latter negated) and the right output hears
  // 0.5 (line 0 - line 2); the left side does the same with lines 1 and 3.
  const struct {
    const std::vector<float>& heard;
    const std::vector<float>& quiet;
    int lines[2];
  } sides[] = {{right.right, right.left, {0, 2}}, {left.left, left.right, {1, 3}}};
  for (const auto& side : sides) {
    std::vector<size_t> echoes;
    for (int line : side.lines) {
      // Echo k of a comb comes after k whole line lengths (the fraction is dropped there)
      // with the pass gain to the power k, from which the exact length follows.
      size_t delay = static_cast<size_t>(kLengths[line]);
      float first = side.heard[delay], second = side.heard[2 * delay];
      double gain = 2.0 * first;
      double length = -std::log2(gain) * (-6.0 / (-25.0 + 0.01)) * 44100.0;
      EXPECT_NEAR(length, kLengths[line], 0.01) << "line " << line;
      EXPECT_NEAR(second / first, gain, 1e-6) << "line " << line;
      for (size_t k = 1; k * delay < side.heard.size(); ++k) echoes.push_back(k * delay);
    }
    // Nothing else: the lines do not feed each other, and the other side stays silent.
    for (size_t j = 0; j < side.heard.size(); ++j) {
      // (Up to the dry path at -200 dB, the denormal guard, and the 3e-7 that the single
      // precision rotation by 90 degrees leaves of the other input.)
      ASSERT_NEAR(side.quiet[j], 0.0f, 1e-6f) << j;
      if (std::find(echoes.begin(), echoes.end(), j) == echoes.end()) {
        ASSERT_NEAR(side.heard[j], 0.0f, 1e-9f) << j;
      }
    }
  }
  EXPECT_NEAR(2.0 * right.right[4410], 0.7492, 1e-4);  // line 0: 0.1 s at -25 dB/s
  EXPECT_NEAR(2.0 * right.right[4410], passGain(-25, 0.1), 1e-6);
  EXPECT_EQ(rig.node()->tailTime(), 11998.0f / 44100.0f);
}

TEST(ReverbTest, UnderTheSongsTruncationLineZeroOfA33MetreRoomIsOneSampleShort) {
  // The show renders with truncating rounding: 33 / 330 comes out just below 0.1, so
  // line 0 is 4409.9995 samples long and its read base, which drops the fraction, is
  // 4409 samples behind the write position. The other lines keep their whole samples.
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  const struct {
    int line;
    size_t echo;
  } cases[] = {{0, 4409}, {1, 6972}, {2, 9780}, {3, 11998}};
  for (const auto& c : cases) {
    // Matrix 16 (four combs), no damping or modulation; lines 0 and 2 take the right
    // input and feed the right output, lines 1 and 3 the left.
    ReverbRig rig({0, 16, 33, -25, -25, 0, 0, 0, 0, -200, 0});
    bool right = c.line % 2 == 0;
    Stereo out = rig.run(impulse(12500, right ? 0.0f : 1.0f, right ? 1.0f : 0.0f));
    const std::vector<float>& heard = right ? out.right : out.left;
    EXPECT_GT(std::fabs(heard[c.echo]), 0.1f) << "line " << c.line;
    EXPECT_NEAR(heard[c.echo - 1], 0.0f, 1e-6f) << "line " << c.line;
    EXPECT_NEAR(heard[c.echo + 1], 0.0f, 1e-6f) << "line " << c.line;
  }
  std::fesetround(mode);
}

TEST(ReverbTest, OtherMatricesSpreadEachEchoOverAllLines) {
  ReverbRig rig({0, 0, 33, -25, -25, 0, 0, 0, 0, -200, 0});
  Stereo out = rig.run(impulse(20000, 0.0f, 1.0f));
  // Line 0 feeds line 1 through the matrix: an echo after 4410 + 6972 samples on the left.
  EXPECT_NE(out.left[4410 + 6972], 0.0f);
  EXPECT_GT(std::fabs(out.right[4410 + 4410]), 0.0f);
}

TEST(ReverbTest, DecayTimeMeasuredOnTheImpulseResponse) {
  // A dense matrix and equal decays: every path loses the same level per second.
  for (float decay : {-60.0f, -20.0f}) {
    ReverbRig rig({1, 12, 20, decay, decay, 0, 0, 30, 10, -200, 0});
    Stereo out = rig.run(impulse(2 * 44100));
    std::vector<double> db = levels(out.left, 2205);  // 50 ms windows
    std::vector<double> t, y;
    for (size_t w = 6; w < db.size(); ++w) t.push_back((w + 0.5) * 0.05), y.push_back(db[w]);
    // A halving (6.02 dB) every 6 / |decay| seconds.
    EXPECT_NEAR(slope(t, y), decay * 6.0206 / 6.0, std::fabs(decay) * 0.05) << decay;
  }
}

TEST(ReverbTest, HighFrequenciesDecayAtTheHighRate) {
  ReverbRig rig({0, 12, 20, -20, -80, 0, 0, 30, 10, -200, 0});
  Stereo out = rig.run(impulse(44100));
  // Energy of the tail in a low and a high band, in 0.1 s windows from 0.1 s to 0.6 s.
  auto bandLevel = [&](double from, double to, size_t at) {
    double energy = 0.0;
    for (double f = from; f <= to; f += 10.0) energy += std::pow(magnitudeAt(out.left, f, at, at + 4410), 2.0);
    return 10.0 * std::log10(energy);
  };
  std::vector<double> t, low, high;
  for (int w = 1; w < 6; ++w) {
    t.push_back(w * 0.1 + 0.05);
    low.push_back(bandLevel(100, 600, w * 4410));
    high.push_back(bandLevel(19000, 21000, w * 4410));
  }
  EXPECT_NEAR(slope(t, low), -20.0, 3.0);
  EXPECT_LT(slope(t, high), -60.0);
}

TEST(ReverbTest, ModulationDepthMovesTheReadPositionsInQuadrature) {
  // Rate 0: the offsets rest at sin(i pi/2) * depth * line 0 length, here 44.1 samples,
  // so line 1 sounds that much earlier and line 3 that much later.
  // The impulse comes once the offsets have settled: while they move, the damping
  // opens up (by 70%) and would smear it.
  ReverbRig rig({0, 16, 33, -25, -25, 0, 0.01f, 0, 0, -200, 0});
  Stereo right = rig.run(delayed(impulse(14000, 0.0f, 1.0f), 1000));
  ReverbRig rig2({0, 16, 33, -25, -25, 0, 0.01f, 0, 0, -200, 0});
  Stereo left = rig2.run(delayed(impulse(14000, 1.0f, 0.0f), 1000));
  // The centre of the first echo, interpolated between its two samples.
  auto centre = [](const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0, weighted = 0;
    for (size_t j = from; j < to; ++j) sum += std::fabs(x[j]), weighted += j * std::fabs(x[j]);
    return weighted / sum;
  };
  EXPECT_NEAR(centre(right.right, 5000, 5600), 1000 + 4410.0, 0.01);
  EXPECT_NEAR(centre(right.right, 10500, 11000), 1000 + 9780.0, 0.01);
  EXPECT_NEAR(centre(left.left, 7800, 8100), 1000 + 6972.0 - 44.1, 0.01);
  EXPECT_NEAR(centre(left.left, 12900, 13200), 1000 + 11998.0 + 44.1, 0.01);
}

TEST(ReverbTest, AnglesRotateWhereTheInputGoesAndWhatTheOutputHears) {
  // Input angle 90: line 0 takes the left input; output angle 90: the left output hears line 0.
  ReverbRig rig({0, 16, 33, -25, -25, 0, 0, 90, 90, 0, 0});
  Stereo out = rig.run(impulse(5000, 1.0f, 0.0f));
  EXPECT_EQ(out.left[0], 1.0f);  // dry at 0 dB
  EXPECT_NEAR(out.left[4410], 0.5 * passGain(-25, 0.1), 1e-6);
  EXPECT_NEAR(out.right[4410], 0.0f, 1e-6f);
}

TEST(ReverbTest, RoomShapesAndMatricesOutsideTheTablesTakeTheNearest) {
  // Shape 5 is shape 1 (line 2 the longest, 2.6223 times line 0); matrix 30 is matrix 17,
  // the negated identity.
  ReverbRig rig({5, 30, 33, -25, -25, 0, 0, 0, 0, -200, 0});
  Stereo out = rig.run(impulse(12000, 0.0f, 1.0f));
  // Each recirculation flips the sign.
  EXPECT_NEAR(out.right[4410], 0.5 * passGain(-25, 0.1), 1e-6);
  EXPECT_NEAR(out.right[8820], -0.5 * std::pow(passGain(-25, 0.1), 2.0), 1e-6);
  EXPECT_NE(out.right[static_cast<size_t>(2.6223 * 4410)], 0.0f);
  EXPECT_EQ(rig.node()->tailTime(), std::floor(2.6223f * 44100.0f * (33.0f / 330.0f)) / 44100.0f);
}

// The lines and the damping filters' states: with a high decay far faster than the low one
// the damping filter holds the recent past, which would feed the cleared lines again.
TEST(ReverbTest, ChangingTheSizeClearsTheHistory) {
  for (float highDecay : {-10.0f, -400.0f}) {
    ReverbRig rig({0, 0, 33, -10, highDecay, 0, 0, 0, 0, -200, 0});
    Stereo before = rig.run(impulse(8192));
    double energy = 0;
    for (float v : before.left) energy += v * v;
    ASSERT_GT(energy, 1e-5) << highDecay;
    rig.set(3, 34);
    Stereo after = rig.run(silence(20000));
    for (size_t j = 0; j < after.left.size(); ++j) ASSERT_NEAR(after.left[j], 0.0f, 1e-12f) << highDecay << " " << j;
  }
}

// The bits of the reverb's output, held from the four lines' own scalar loop: under both
// roundings, for sign and rotation matrices, both room shapes, read positions moving fast
// (their fractions wrap both ways), on a noisy stereo input. A form that runs the lines in
// vector lanes must give every bit of it.
TEST(ReverbTest, OutputBitsAreTheHeldOnes) {
  struct Case {
    float shape, matrix, rounding;
    uint64_t hash;
  };
  const Case cases[] = {
      {0, 0, FE_TONEAREST, 0xeae74a3934369165ull},   {1, 7, FE_TONEAREST, 0x05dc8f7e1e70305eull},
      {0, 9, FE_TONEAREST, 0x6ba0183488df7da9ull},   {1, 12, FE_TOWARDZERO, 0x1433536146a0f70eull},
      {0, 15, FE_TOWARDZERO, 0xcd4857f32397055aull}, {1, 17, FE_TOWARDZERO, 0x0be4321b15320733ull},
  };
  Stereo input = silence(64 * 256);
  uint32_t seed = 5;
  for (size_t j = 0; j < input.left.size(); ++j) {
    seed = seed * 1234567u + 890123u;
    const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 4294967296.0f;
    input.left[j] = static_cast<float>(0.5 * std::sin(0.01 * j)) + noise;
    input.right[j] = noise - static_cast<float>(0.25 * std::cos(0.003 * j));
  }
  for (const Case& c : cases) {
    restartBufferSeeds();
    std::fesetround(static_cast<int>(c.rounding));
    ReverbRig rig({c.shape, c.matrix, 7, -15, -45, 3.0f, 0.02f, 30, 200, -6, -3});
    const Stereo out = rig.run(input);
    std::fesetround(FE_TONEAREST);
    const uint64_t hash = hashStereoBits(out);
    EXPECT_EQ(hash, c.hash) << "shape " << c.shape << ", matrix " << c.matrix;
  }
}

}  // namespace
