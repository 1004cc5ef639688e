// The show's finishing operator on small pictures read back: the picture's stair steps become
// ramps, flat areas and soft gradients pass unchanged, the frame's edges do not read the
// opposite edge; the picture is graded, the glow is added, then scale and offset, and the
// vignette darkens by the squared distance from the centre.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "support/GlTestContext.h"
#include "texgen/OperatorHarness.h"

namespace {

constexpr int kSize = 32;
constexpr int kFloat = 1;

using Grey = std::function<float(int, int)>;

unsigned int upload(const Grey& grey) {
  std::vector<float> rgba;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float v = grey(x, y);
      rgba.insert(rgba.end(), {v, v, v, 1});
    }
  return harness::uploadFloatTexture(kSize, kSize, rgba);
}

// Runs the operator over a grey picture (input1) given as a function of (column, row), rows
// from the bottom, with a glow (input0); returns the red channel.
std::vector<float> finish(const Grey& picture, const harness::Params& params, const Grey& glow = [](int, int) { return 0.0f; }) {
  std::vector<std::unique_ptr<harness::TextureSource>> sources;
  sources.push_back(std::make_unique<harness::TextureSource>(upload(glow)));
  sources.push_back(std::make_unique<harness::TextureSource>(upload(picture)));
  auto effect = harness::makeOperator("EdgeSmooth", params);
  EXPECT_EQ(effect->record->error, nullptr);
  for (size_t k = 0; k < sources.size(); ++k) effect->inputs[k] = sources[k].get();
  effect->inputCount = static_cast<int>(sources.size());
  std::vector<float> out = harness::runOperator(*effect, kSize, kSize, kFloat);
  std::vector<float> red;
  for (size_t k = 0; k < out.size(); k += 4) red.push_back(out[k]);
  return red;
}

std::vector<float> smooth(const Grey& picture) { return finish(picture, {{"fScale", 1}}); }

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

TEST(EdgeSmooth, GradesAddsTheGlowThenScalesOffsetsAndVignettes) {
  requireGl();
  harness::resetContext();
  const Grey picture = [](int x, int y) { return 0.3f + 0.004f * x + 0.002f * y; };
  const Grey glow = [](int x, int) { return 0.01f * x; };
  const struct {
    const char* label;
    float scale, offset, vignette;
    float grade;
  } cases[] = {{"glow added", 1, 0, 0, 0},
               {"faded and flashed", 0.4f, 0.25f, 0, 0},
               {"vignette", 1, 0, 0.5f, 0},
               {"graded, then the glow added", 1, 0, 0, 1},
               {"half graded", 1, 0, 0, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The grade maps the grey picture's luminance onto red 0.1 .. 0.5.
    std::vector<float> out = finish(picture,
                                    {{"fOffset", c.offset},
                                     {"fScale", c.scale},
                                     {"fVignette", c.vignette},
                                     {"cGrade0", {0.1f, 0.2f, 0.3f, 1}},
                                     {"cGrade1", {0.5f, 0.6f, 0.7f, 1}},
                                     {"fGrade", c.grade}},
                                    glow);
    ASSERT_EQ(out.size(), static_cast<size_t>(kSize * kSize));
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float graded = 0.1f + 0.4f * picture(x, y);
        float light = picture(x, y) + (graded - picture(x, y)) * c.grade + glow(x, y);
        float dx = (x + 0.5f) / kSize - 0.5f, dy = (y + 0.5f) / kSize - 0.5f;
        float want = (light * c.scale + c.offset) * (1 - c.vignette * (dx * dx + dy * dy));
        EXPECT_NEAR(out[y * kSize + x], want, 1e-5f) << x << ", " << y;
      }
  }
}

}  // namespace
