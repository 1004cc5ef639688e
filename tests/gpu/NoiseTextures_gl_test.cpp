/*
 * Reads back the textures that ZRenderContext creates and compares them with values recomputed on
 * the CPU from noisePermutation and noiseRandom. The tests share one context, which SetUp makes
 * current through gRenderContext before each of them. The worker test builds a second context, so
 * it has to put the shared one back before it ends.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

#include "base/Noise.h"
#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"
#include "texgen/OperatorHarness.h"

namespace {

constexpr int kSize = 256;

class NoiseTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    // The static is initialised on the first SetUp, after requireGl, so the context is built once
    // and later tests reuse its textures.
    static ZRenderContext* shared = new ZRenderContext();
    rc = shared;
    gRenderContext = rc;
  }

  // The texture's level 0 as RGBA floats; it must hold exactly this many texels.
  std::vector<float> readBack(unsigned texture, int texels) {
    std::vector<float> data = harness::readTexture(texture);
    EXPECT_EQ(data.size(), static_cast<size_t>(texels) * 4);
    // A wrong size is only reported above, so the resize keeps the callers' indexing in range. The
    // filler -7 lies outside the 0 to 1 range of the expected texels, so padding cannot pass as
    // data.
    data.resize(static_cast<size_t>(texels) * 4, -7.0f);
    return data;
  }

  ZRenderContext* rc = nullptr;
};

TEST_F(NoiseTextures, PermutationTextureHoldsPermutedValueAndItsGradient) {
  const float gradients[16][3] = {
      {0, 1, 1},  {0, 1, -1}, {0, -1, 1}, {0, -1, -1}, {1, 0, 1},  {1, 0, -1}, {-1, 0, 1},  {-1, 0, -1},
      {1, 1, 0},  {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, 0, -1}, {-1, 0, -1}, {0, -1, 1}, {0, 1, 1}};
  std::vector<float> t = readBack(rc->permTexture, kSize * kSize);
  const int points[][2] = {{0, 0}, {1, 0}, {0, 1}, {255, 0}, {17, 200}, {255, 255}, {128, 3}};
  for (const auto& [x, y] : points) {
    // The sum can reach 510, so it wraps at 256 before the second lookup.
    int v = noisePermutation[(x + noisePermutation[y]) % 256];
    const float* texel = &t[(y * kSize + x) * 4];
    EXPECT_FLOAT_EQ(texel[3], v / 255.0f) << x << "," << y;
    // Components -1, 0 and 1 are stored as 0, 0.5 and 1; the low four bits of the value pick the
    // gradient.
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(texel[c], gradients[v % 16][c] * 0.5f + 0.5f) << x << "," << y;
  }
  // Every row is a rotation of the permutation: each value appears once per row.
  std::vector<int> seen(256, 0);
  for (int x = 0; x < kSize; ++x) seen[static_cast<int>(std::lround(t[(37 * kSize + x) * 4 + 3] * 255))] += 1;
  for (int v = 0; v < 256; ++v) EXPECT_EQ(seen[v], 1) << v;
}

TEST_F(NoiseTextures, GradientTextureHoldsAcceptedDrawsInsideTheUnitBall) {
  std::vector<float> t = readBack(rc->gradTexture, kSize * kSize);

  // The first texels come from the draws of state 0xA6C33A6C, rejecting quadruples outside the ball.
  uint32_t state = 0xA6C33A6Cu;
  for (int texel = 0; texel < 3; ++texel) {
    float c[4], sum;
    do {
      sum = 0.0f;
      // One state runs through all draws, so a rejected quadruple still advances it and shifts the
      // texels that follow. The comparison below is exact.
      for (float& v : c) {
        v = noiseRandom(state);
        sum += v * v;
      }
    } while (sum > 1.0f);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t[texel * 4 + k], c[k]) << "texel " << texel << " component " << k;
  }

  for (int i = 0; i < kSize * kSize; ++i) {
    const float* c = &t[i * 4];
    float sum = 0.0f;
    for (int k = 0; k < 4; ++k) {
      // ASSERT ends the test at the first bad texel instead of reporting up to 65536 of them.
      ASSERT_GE(c[k], 0.0f) << "texel " << i;
      ASSERT_LT(c[k], 1.0f) << "texel " << i;
      sum += c[k] * c[k];
    }
    ASSERT_LE(sum, 1.0f) << "texel " << i;
  }
}

TEST_F(NoiseTextures, TexelsPreparedOnAWorkerThreadGiveTheSameTextures) {
  ZRenderContext::prepareNoiseTextures();
  auto prepared = std::make_unique<ZRenderContext>();
  EXPECT_EQ(gRenderContext, prepared.get());
  EXPECT_NE(prepared->permTexture, rc->permTexture);
  EXPECT_EQ(readBack(prepared->permTexture, kSize * kSize), readBack(rc->permTexture, kSize * kSize));
  EXPECT_EQ(readBack(prepared->gradTexture, kSize * kSize), readBack(rc->gradTexture, kSize * kSize));
  prepared.reset();
  // Constructing the second context made it the current one, so the global must point at the
  // shared context again.
  gRenderContext = rc;
}

TEST_F(NoiseTextures, BlankTextureIsTransparentBlackAndAllRepeatUnfiltered) {
  std::vector<float> blank = readBack(rc->blankTexture, 1);
  for (float v : blank) EXPECT_EQ(v, 0.0f);

  for (unsigned texture : {rc->blankTexture, rc->permTexture, rc->gradTexture}) {
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(rc->wrapCache[texture], kWrapRepeat);
    EXPECT_EQ(rc->filterCache[texture], kFilterNearest);
    bindTexture(texture, 0);
    // The queries below read the texture on the active unit, so unit 0 is selected explicitly.
    glActiveTexture(GL_TEXTURE0);
    GLint wrap = 0, filter = 0, width = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(wrap, GL_REPEAT);
    EXPECT_EQ(filter, GL_NEAREST);
    EXPECT_EQ(width, texture == rc->blankTexture ? 1 : kSize);
  }
  bindTexture(rc->permTexture, 0);
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_RGBA32F_ARB);
}

}  // namespace
