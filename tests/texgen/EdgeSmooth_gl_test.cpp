// The show's edge smoothing operator on small pictures read back: stair steps become ramps,
// flat areas and soft gradients pass unchanged, the frame's edges do not read the opposite
// edge, and the vignette darkens by the squared distance from the centre.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <vector>

#include "support/GlTestContext.h"
#include "texgen/OperatorHarness.h"

namespace {

constexpr int kSize = 32;
constexpr int kFloat = 1;

// Runs the operator over a grey picture given as a function of (column, row), rows from the
// bottom; returns the output's red channel.
std::vector<float> smooth(const std::function<float(int, int)>& grey, float vignette = 0) {
  std::vector<float> rgba;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float v = grey(x, y);
      rgba.insert(rgba.end(), {v, v, v, 1});
    }
  harness::TextureSource source(harness::uploadFloatTexture(kSize, kSize, rgba));
  auto effect = harness::makeOperator("EdgeSmooth", {{"fVignette", vignette}});
  EXPECT_EQ(effect->record->error, nullptr);
  effect->inputs[0] = &source;
  effect->inputCount = 1;
  std::vector<float> out = harness::runOperator(*effect, kSize, kSize, kFloat);
  std::vector<float> red;
  for (size_t k = 0; k < out.size(); k += 4) red.push_back(out[k]);
  return red;
}

TEST(EdgeSmooth, TurnsStairStepsIntoRampsAndLeavesTheRestAlone) {
  requireGl();
  harness::resetContext();

  // A hard edge at a shallow slope: one-pixel stair steps, white below the line.
  auto stairs = [](int x, int y) { return y < 10 + x / 4 ? 1.0f : 0.0f; };
  std::vector<float> out = smooth(stairs);
  ASSERT_EQ(out.size(), static_cast<size_t>(kSize * kSize));
  int ramps = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float v = out[y * kSize + x];
      EXPECT_GE(v, -1e-6f);
      EXPECT_LE(v, 1 + 1e-6f);
      int fromEdge = std::abs(y - (10 + x / 4));
      if (fromEdge > 2) {
        EXPECT_EQ(v, stairs(x, y)) << "away from the edge, column " << x << " row " << y;
      }
      if (v > 0.05f && v < 0.95f) ++ramps;
    }
  EXPECT_GE(ramps, kSize / 2) << "the steps along the edge get in-between values";

  // A soft gradient has no edge to smooth: every texel keeps its value.
  auto gradient = [](int x, int y) { return 0.2f + 0.01f * x + 0.005f * y; };
  out = smooth(gradient);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) EXPECT_FLOAT_EQ(out[y * kSize + x], gradient(x, y)) << x << ", " << y;

  // A bright top row with black below: the bottom row must not take light from it, as a
  // wrapping sample would.
  out = smooth([](int, int y) { return y == kSize - 1 ? 1.0f : 0.0f; });
  for (int x = 0; x < kSize; ++x) EXPECT_EQ(out[x], 0.0f) << "bottom row, column " << x;
}

TEST(EdgeSmooth, VignetteDarkensBySquaredDistanceFromTheCentre) {
  requireGl();
  harness::resetContext();
  std::vector<float> out = smooth([](int, int) { return 0.8f; }, 0.5f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (x + 0.5f) / kSize - 0.5f, dy = (y + 0.5f) / kSize - 0.5f;
      EXPECT_NEAR(out[y * kSize + x], 0.8f * (1 - 0.5f * (dx * dx + dy * dy)), 1e-5f) << x << ", " << y;
    }
}

}  // namespace
