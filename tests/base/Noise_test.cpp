#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Noise.h"

namespace {

class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override { buildNoiseTables(); }
};

// Gradient of lattice point k as the noise defines it.
int gradientAt(int k) {
  int h = noiseHash[static_cast<uint32_t>(k) & 0xFFFFu] & 15;
  int g = 1 + (h & 7);
  return (h & 8) ? -g : g;
}

TEST(NoiseRandom, StepsBeforeReadingAndYieldsTheLowMantissaBits) {
  // The value is (state & 0x7FFFFF) / 2^23 of the state after the step.
  struct Case {
    uint32_t before, after;
  };
  const Case cases[] = {
      {0u, 890123u},
      {1u, 1234567u + 890123u},
      {0xFFFFFFFFu, 890123u - 1234567u},  // wraps
      {0x579B913Eu, 0x579B913Eu * 1234567u + 890123u},
  };
  for (const Case& c : cases) {
    uint32_t state = c.before;
    float v = noiseRandom(state);
    EXPECT_EQ(state, c.after) << c.before;
    EXPECT_EQ(v, static_cast<float>(c.after & 0x7FFFFFu) / 8388608.0f) << c.before;
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
}

TEST(NoiseSeed, WrapsInUnsignedArithmetic) {
  EXPECT_EQ(noiseSeed(0), 396013555u);
  EXPECT_EQ(noiseSeed(1), 3458866378u);
  EXPECT_EQ(noiseSeed(-1), 1628128028u);
  EXPECT_EQ(noiseSeed(1000), static_cast<uint32_t>(396013555ull - 1000ull * 1232114473ull));
}

TEST_F(NoiseTest, PermutationIsShuffledOnceAndHashFollowsIt) {
  std::vector<int32_t> sorted(noisePermutation, noisePermutation + 256);
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i);

  // Reference shuffle, computed independently with float32 rounding of u * (256 - i).
  const int32_t head[16] = {186, 2, 49, 188, 158, 120, 82, 43, 85, 151, 14, 89, 178, 168, 20, 122};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(noisePermutation[i], head[i]) << i;
  EXPECT_EQ(noisePermutation[252], 215);
  EXPECT_EQ(noisePermutation[255], 180);

  for (int d : {0, 1, 77, 255})
    for (int i : {0, 1, 128, 255})
      EXPECT_EQ(noiseHash[d * 256 + i], noisePermutation[(noisePermutation[i] + d) % 256]);

  buildNoiseTables();  // a second call changes nothing
  EXPECT_EQ(noisePermutation[0], 186);
}

TEST_F(NoiseTest, SimplexIsZeroAtIntegersAndFollowsTheGradientJustAbove) {
  for (double x : {0.0, 3.0, -7.0, 65535.0, 65536.0, -123456.0}) {
    EXPECT_EQ(simplexNoise1(x), 0.0f) << x;
    int g = gradientAt(static_cast<int>(x));
    float justAbove = simplexNoise1(x + 1e-3);
    EXPECT_EQ(justAbove > 0.0f, g > 0) << x;
    EXPECT_NEAR(justAbove, 0.25f * g * 1e-3f, 1e-5f) << x;
  }
}

TEST_F(NoiseTest, SimplexHalfwayBlendsBothCorners) {
  // t0 = 0.5, t1 = -0.5: s = 0.75, w = 0.31640625 for both corners.
  float expected = 0.25f * (0.31640625f * gradientAt(10) * 0.5f - 0.31640625f * gradientAt(11) * 0.5f);
  EXPECT_EQ(simplexNoise1(10.5), expected);
}

TEST_F(NoiseTest, SimplexLatticeWrapsEvery65536) {
  for (double x : {0.25, 1.8125, -12.75, 1234.5625})
    EXPECT_EQ(simplexNoise1(x + 65536.0), simplexNoise1(x)) << x;
}

TEST_F(NoiseTest, FractalWithoutOctavesIsZeroAndLeavesTheState) {
  uint32_t state = noiseSeed(5);
  EXPECT_EQ(fractalNoise1(0, state, 2.0f, 2.0f, 0.5f, 1.3), 0.0f);
  EXPECT_EQ(fractalNoise1(-3, state, 2.0f, 2.0f, 0.5f, 1.3), 0.0f);
  EXPECT_EQ(state, noiseSeed(5));
}

TEST_F(NoiseTest, FractalOctavesScaleFrequencyAndAmplitudeAfterEachOctave) {
  const double x = 0.37;
  uint32_t state = noiseSeed(9);
  float sum = fractalNoise1(2, state, 3.0f, 2.5f, 0.5f, x);

  uint32_t ref = noiseSeed(9);
  float u1 = noiseRandom(ref);
  float first = simplexNoise1(u1 * 65536.0f + 3.0 * x);
  float u2 = noiseRandom(ref);
  float second = simplexNoise1(u2 * 65536.0f + 7.5 * x);
  EXPECT_EQ(sum, first + 0.5f * second);
  EXPECT_EQ(state, ref);
}

TEST_F(NoiseTest, SimplexMatchesHeldValuesBitForBit) {
  // Reference values computed independently with every intermediate rounded to float as the
  // noise defines it; computing a corner in double, or t0 unrounded, changes most of them.
  struct Case {
    double x;
    float expected;
  };
  const Case cases[] = {
      {0.1, -0x1.8aa946p-3f},  {0.3, -0x1.bd922cp-2f},    {1.3, 0x1.c6b498p-5f},
      {7.77, 0x1.3cbc8ep-3f},  {12.34, -0x1.a2bc12p-3f},  {-100.9, -0x1.ab16dcp-6f},
      {40000.123, -0x1.df1b74p-5f},
  };
  for (const Case& c : cases) EXPECT_EQ(simplexNoise1(c.x), c.expected) << c.x;
}

TEST_F(NoiseTest, FractalMatchesHeldValuesBitForBit) {
  // Four octaves, frequency 1.7, lacunarity 2.1, gain 0.6: the offsets, the float sum and the
  // float amplitude and frequency updates all show in the last bits.
  struct Case {
    int seed;
    float x;
    float expected;
  };
  const Case cases[] = {
      {0, -2.7f, -0x1.5e86b8p-7f}, {0, 11.1f, -0x1.ab148cp-3f}, {17, 0.3f, -0x1.0a6efcp-2f},
      {17, -2.7f, 0x1.e3137cp-2f}, {-5, 0.3f, -0x1.8b6fecp-2f}, {-5, 11.1f, 0x1.25d6c4p-6f},
  };
  for (const Case& c : cases) {
    uint32_t state = noiseSeed(c.seed);
    EXPECT_EQ(fractalNoise1(4, state, 1.7f, 2.1f, 0.6f, c.x), c.expected) << c.seed << " at " << c.x;
    uint32_t advanced = noiseSeed(c.seed);
    for (int i = 0; i < 4; ++i) noiseRandom(advanced);
    EXPECT_EQ(state, advanced);
  }
}

}  // namespace
