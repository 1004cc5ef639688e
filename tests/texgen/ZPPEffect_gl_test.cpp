// Operator chains: set pinning between operators of one pool, and the display over the screen.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"
#include "texgen/OperatorHarness.h"

namespace {

constexpr int kSize = 16;

// Each input's place in the list becomes its index, so for a subtracting Mix the first entry is
// the one subtracted from. Only raw pointers are stored, and the operators a test holds must
// outlive the evaluation.
void connect(ZNode* consumer, std::initializer_list<ZNode*> inputs) {
  consumer->inputCount = 0;
  for (ZNode* n : inputs) consumer->inputs[consumer->inputCount++] = n;
}

// Texels are rows of four floats at a fixed width of kSize, so this reads only textures of that
// size: (8, 8) starts at float (8 * 16 + 8) * 4 = 544.
float texelRed(const std::vector<float>& texels, int x, int y) { return texels[(y * kSize + x) * 4]; }

class OperatorChain : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    harness::resetContext(64, 32);
    // The size and format arguments are repeated in the key and have to match it. The pool is
    // taken after the push because it belongs to entry 1 of the target stack.
    pushRenderTarget(kSize, kSize, 3, 1, 1, renderTargetKey(kSize, kSize, 3, 1, 1));
    pool = &gRenderContext->targetStack[1]->pool;
  }
  void TearDown() override { popRenderTarget(); }
  TextureSetPool* pool = nullptr;
};

TEST_F(OperatorChain, ConsumerDrawsIntoAnotherSetAndPutsItsInputBelowItsOutput) {
  auto circle = harness::makeOperator("CircleGen", {{"fRadius", 0.5}});
  auto invert = harness::makeOperator("Invert");
  connect(invert.get(), {circle.get()});

  // Only the consumer is evaluated; the circle's output is filled in because the evaluation pulls
  // its inputs first.
  invert->evaluate();
  TextureSet* a = circle->out.texture;
  TextureSet* b = invert->out.texture;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  ASSERT_GE(pool->freeStack.size(), 2u);
  EXPECT_EQ(pool->freeStack.back(), b) << "the fresh output is on top, unpinned";
  EXPECT_EQ(pool->freeStack[pool->freeStack.size() - 2], a);
  // A count of 0 and an empty used list show that the input's set is held only while the consumer
  // draws.
  EXPECT_EQ(a->count, 0);
  EXPECT_TRUE(pool->used.empty());
  EXPECT_EQ(invert->out.textureName, b->colorTextures[0]);

  std::vector<float> out = harness::readTexture(b->colorTextures[0]);
  EXPECT_NEAR(texelRed(out, 0, 0), 1.0f, 1e-6f) << "corner: inverted black";
  // The circle's red is 1 - distance / radius, cut off at 0. Texel (8, 8) has its centre half a
  // texel from the middle on both axes: 0.0442 / 0.5 gives 0.912, inverted 0.088. The corner lies
  // 0.663 away, outside the radius, hence 1 after inversion.
  EXPECT_NEAR(texelRed(out, 8, 8), 1.0f - (1 - std::hypot(0.5f / kSize, 0.5f / kSize) / 0.5f), 1e-5f);
}

TEST_F(OperatorChain, TwoInputsFromOnePoolKeepTheirOwnSets) {
  auto wide = harness::makeOperator("CircleGen", {{"fRadius", 1.0}});
  auto narrow = harness::makeOperator("CircleGen", {{"fRadius", 0.25}});
  auto difference = harness::makeOperator("Mix", {{"iColorOp", 3}, {"iAlphaOp", 2}});
  connect(difference.get(), {wide.get(), narrow.get()});

  difference->evaluate();
  // If two of these shared a set, a later drawing would overwrite texels that the subtraction
  // still has to read.
  EXPECT_NE(wide->out.texture, narrow->out.texture);
  EXPECT_NE(difference->out.texture, wide->out.texture);
  EXPECT_NE(difference->out.texture, narrow->out.texture);

  // At the corner texel the narrow circle is black, the wide one is not: L - R = L.
  std::vector<float> out = harness::readTexture(difference->out.textureName);
  float d = std::hypot(7.5f / kSize, 7.5f / kSize);
  EXPECT_NEAR(texelRed(out, 0, 0), 1 - d / 1.0f, 1e-5f);
  float c = std::hypot(0.5f / kSize, 0.5f / kSize);
  // With c = 0.0442 the wide circle gives 0.956 and the narrow one 0.823, so the difference is
  // 0.133. Swapped inputs would turn the sign.
  EXPECT_NEAR(texelRed(out, 8, 8), (1 - c) - (1 - c / 0.25f), 1e-5f);
  EXPECT_TRUE(pool->used.empty()) << "inputs are released after drawing";
}

TEST_F(OperatorChain, SameOperatorTwiceInATreeIsComputedForEachUse) {
  auto circle = harness::makeOperator("CircleGen", {{"fRadius", 0.5}});
  auto sum = harness::makeOperator("Mix", {{"iColorOp", 0}, {"iAlphaOp", 0}});
  connect(sum.get(), {circle.get(), circle.get()});
  sum->evaluate();
  std::vector<float> out = harness::readTexture(sum->out.textureName);
  // Each evaluation draws into its own set; both inputs show the circle, and both sets are
  // released again although the node's output record names only the second.
  EXPECT_NEAR(texelRed(out, 0, 0), 0.0f, 1e-6f);
  // Offset 3 is alpha: two opaque inputs add up to 2, which also shows that the float target does
  // not clamp at 1.
  EXPECT_NEAR(out[(8 * kSize + 8) * 4 + 3], 2.0f, 1e-6f);
  EXPECT_TRUE(pool->used.empty());
}

// Reads one screen pixel (row from the top) as 8-bit RGB.
std::vector<int> screenPixel(int x, int yFromTop, int screenHeight) {
  unsigned char p[4];
  // GL counts rows from the bottom, so row 2 from the top of 128 is read at y = 125. The pixel
  // comes from whichever framebuffer is bound for reading.
  glReadPixels(x, screenHeight - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

TEST(OperatorDisplay, RenderShowsTheOutputOverACheckerboard) {
  requireGl();
  harness::resetContext(256, 128);
  auto clear = harness::makeOperator("TransformColor", {{"fOffset", 0}, {"fScale", 0}, {"iAlphaOp", 1}});
  clear->render();
  // Transparent output: the checkerboard of 32 × 32 squares, light where the column has the row's parity.
  EXPECT_EQ(screenPixel(4, 2, 128), (std::vector<int>{102, 102, 204}));
  // A square is 256 / 32 = 8 pixels wide and 128 / 32 = 4 high. Pixel (12, 2) is column 1, row 0
  // and dark; (252, 126) is column 31, row 31 and light.
  EXPECT_EQ(screenPixel(12, 2, 128), (std::vector<int>{51, 51, 153}));
  EXPECT_EQ(screenPixel(4, 6, 128), (std::vector<int>{51, 51, 153}));
  EXPECT_EQ(screenPixel(252, 126, 128), (std::vector<int>{102, 102, 204}));
  // Starting at -1 makes a failed query differ from the expected 0, the window's own framebuffer.
  GLint framebuffer = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  EXPECT_EQ(gRenderContext->targetDepth, 0);

  auto opaque = harness::makeOperator("CircleGen", {{"fRadius", 0.5}});
  opaque->render();
  EXPECT_EQ(screenPixel(0, 0, 128), (std::vector<int>{0, 0, 0})) << "opaque black hides the checkerboard";
  std::vector<int> centre = screenPixel(128, 64, 128);
  // No pixel centre falls exactly on the circle's middle, so the red stays a little under 255.
  EXPECT_GE(centre[0], 250);
  EXPECT_EQ(opaque->out.texture->config.width, 256) << "run in a screen-sized target";
  EXPECT_EQ(opaque->out.texture->config.height, 128);
}

}  // namespace
