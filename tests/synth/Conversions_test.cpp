/*
 * Checks the synth's decibel, logarithm, power-of-two, clamp and rounding helpers against fixed
 * values, with a tolerance only for some logarithms.
 */
#include "synth/Conversions.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

TEST(ConversionsTest, DecibelsAndLogarithms) {
  EXPECT_EQ(decibelsToGain(0.0f), 1.0f);
  EXPECT_EQ(decibelsToGain(-6.0f), static_cast<float>(0.50118723362727224));
  // -200 dB is 10^(-200 / 20) = 1e-10, so very low levels are not cut to zero.
  EXPECT_EQ(decibelsToGain(-200.0f), 1e-10f);
  EXPECT_NEAR(gainToDecibels(0.5f), -6.0206f, 1e-4f);
  EXPECT_EQ(gainToDecibels(1.0f), 0.0f);
  EXPECT_NEAR(logBase2(8.0f), 3.0f, 1e-6f);
  EXPECT_NEAR(logBase2(0.25f), -2.0f, 1e-6f);
}

TEST(ConversionsTest, NextPowerOfTwo) {
  // The last pair is just above 2^30 and needs 2^31, the largest power a uint32_t holds.
  const uint32_t cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {255, 256}, {256, 256}, {257, 512}, {0x40000001u, 0x80000000u}};
  for (const auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(ConversionsTest, ClampKeepsItsOrderOfTests) {
  EXPECT_EQ(clampValue(5, 0, 3), 3);
  EXPECT_EQ(clampValue(-0.5f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(clampValue(0.25, 0.0, 1.0), 0.25);
  // A range given upside down yields lo below it and hi above it.
  EXPECT_EQ(clampValue(-1, 2, 1), 2);
  // Taking the minimum and then the maximum would give 2 here.
  EXPECT_EQ(clampValue(5, 2, 1), 1);
}

TEST(ConversionsTest, RoundHalfAwayFromZeroInEitherRoundingMode) {
  const struct {
    float x;
    int32_t n;
  } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-2.49f, -2}, {0.5f, 1}, {-0.5f, -1}, {3.0f, 3}, {-0.0f, 0}};
  for (int mode : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(mode);
    for (const auto& c : cases) EXPECT_EQ(roundHalfAway(c.x), c.n) << c.x << " mode " << mode;
  }
  // The rounding mode outlives the test, so it is put back for those that follow.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
