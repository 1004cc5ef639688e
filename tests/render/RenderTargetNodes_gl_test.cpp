// Render-target nodes (41, 42), texture selection (43) and the viewport-filling quad (133).
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

#include "app/ZPlayer.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/TextureDisplay.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "render/RenderTargetNodes.h"
#include "render/ZMaterial.h"
#include "scene/StructuralNodes.h"
#include "support/GlTestContext.h"
#include "texgen/OperatorHarness.h"

namespace {

// Width and height differ, so a mix-up of the two shows in the sizes and pixel positions below.
constexpr int kScreenW = 200, kScreenH = 100;

// Writes the values to the node's parameters from index 0 on; parameters past the end of the list
// keep what they had.
void setCodes(ZNode* node, std::initializer_list<int> values) {
  int i = 0;
  for (int v : values) node->params[i++]->intValue = v;
}

void connect(ZNode* consumer, ZNode* input) {
  consumer->inputs[0] = input;
  consumer->inputCount = 1;
}

// Clears the bound target to a colour and the depth buffer to a value when evaluated.
class ClearNode : public ZNode {
 public:
  ClearNode() : ZNode(5, 44, "") {}
  void evaluate() override {
    glClearColor(0.5f, 0.25f, 1, 1);
    glClearDepth(0.75);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Clear values are global GL state. Without going back to 0 and 1, later clears would fill
    // with this node's colour and depth.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
  }
};

std::vector<int> screenRgb(int x, int y) {
  unsigned char p[4];
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

class TargetNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    harness::resetContext(kScreenW, kScreenH);
  }
};

TEST_F(TargetNodes, SizeCodesFollowTheSurroundingTargetOrTheScreen) {
  // The codes fall into three groups. From 64 down they halve the surrounding size: inside 512 ×
  // 256, 63 gives 512 / 2 = 256 and 62 gives 256 / 4 = 64. Codes above 128 are powers of two in
  // pixels: 134 gives 2^6 = 64 and 131 gives 2^3 = 8. With 191 and 190 it is a half and a quarter
  // of the screen, 100 × 25, even inside a target.
  struct Case { int wCode, hCode; bool insideTarget; int w, h; };
  const Case cases[] = {
      {64, 64, true, 512, 256},        // the surrounding 512 × 256 target
      {64, 64, false, kScreenW, kScreenH},
      {63, 62, true, 256, 64},
      {134, 131, false, 64, 8},        // fixed pixels
      {191, 190, true, kScreenW / 2, kScreenH / 4},  // fractions of the screen, inside or not
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "codes " << c.wCode << ", " << c.hCode);
    ZRenderTargetNode node(42);
    setCodes(&node, {c.wCode, c.hCode, 1});
    auto chain = harness::makeOperator("CircleGen", {{"fRadius", 0.5}});
    connect(&node, chain.get());
    if (c.insideTarget) pushRenderTarget(512, 256, 3, 0, 1, renderTargetKey(512, 256, 3, 0, 1));
    node.evaluate();
    if (c.insideTarget) popRenderTarget();
    ASSERT_NE(node.out.texture, nullptr);
    EXPECT_EQ(node.out.texture->config.width, c.w);
    EXPECT_EQ(node.out.texture->config.height, c.h);
    EXPECT_EQ(node.out.texture->config.colorFormat, 1);
    // Format 3 stands for no depth texture; a node of type 42 draws operators only and takes no
    // depth code.
    EXPECT_EQ(node.out.texture->config.depthFormat, 3);
    EXPECT_EQ(node.out.textureName, node.out.texture->colorTextures[0]);
    // Each push of a target needs its pop; a depth other than 0 would send later drawing to the
    // wrong target.
    EXPECT_EQ(gRenderContext->targetDepth, 0);
  }
}

TEST_F(TargetNodes, OperatorChainTargetWithoutInputOutputsNoTexture) {
  ZRenderTargetNode node(42);
  setCodes(&node, {64, 64, 0});
  // A leftover name from an earlier frame, to show that evaluate clears it instead of leaving a
  // texture that is no longer the node's.
  node.out.textureName = 99;
  node.evaluate();
  EXPECT_EQ(node.out.texture, nullptr);
  EXPECT_EQ(node.out.textureName, 0u);
  node.render();  // nothing to show, nothing to release
  EXPECT_EQ(gRenderContext->targetDepth, 0);
}

TEST_F(TargetNodes, RenderShowsTheChainUprightAndLeavesTheSetFreeOnce) {
  // Bottom half red, top half green.
  std::vector<float> rgba(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Row 0 is the bottom row in GL, for the upload as well as for glReadPixels, so red belongs
      // in the lower half at both ends. A flip anywhere on the way would swap the colours.
      float* t = &rgba[(y * 8 + x) * 4];
      t[0] = y < 4 ? 1.0f : 0.0f;
      t[1] = y < 4 ? 0.0f : 1.0f;
      t[3] = 1;
    }
  harness::TextureSource source(harness::uploadFloatTexture(8, 8, rgba));
  // Offset 0 and scale 1 pass the colours through unchanged, so the source's pure red and green
  // can be compared exactly.
  auto copy = harness::makeOperator("TransformColor", {{"fOffset", 0}, {"fScale", 1}, {"iAlphaOp", 0}});
  connect(copy.get(), &source);
  ZRenderTargetNode node(42);
  setCodes(&node, {131, 131, 0});  // 8 × 8
  connect(&node, copy.get());

  node.render();
  EXPECT_EQ(screenRgb(kScreenW / 2, kScreenH * 3 / 4), (std::vector<int>{0, 255, 0})) << "upper half of the screen";
  EXPECT_EQ(screenRgb(kScreenW / 2, kScreenH / 4), (std::vector<int>{255, 0, 0})) << "lower half";
  TextureSet* set = node.out.texture;
  ASSERT_NE(set, nullptr);
  const std::vector<TextureSet*>& free = set->pool->freeStack;
  // A count of 0 means that nobody holds the set, and it must then be on the free stack exactly
  // once. A second entry would let two users draw into the same textures.
  EXPECT_EQ(set->count, 0);
  EXPECT_EQ(std::count(free.begin(), free.end(), set), 1);

  node.render();  // a second frame reuses the same set
  EXPECT_EQ(node.out.texture, set);
  EXPECT_EQ(std::count(free.begin(), free.end(), set), 1);
}

// Reads the whole screen as one block of 200 * 100 * 4 = 80000 bytes, so that two pictures can be
// compared in a single step.
std::vector<unsigned char> screenPixels() {
  std::vector<unsigned char> p(static_cast<size_t>(kScreenW) * kScreenH * 4);
  glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  return p;
}

// A target of the screen's size shown on the screen lets the operator at its chain's end draw
// there itself: the same pixels as its texture shown, with an operator among the inputs drawn
// as inside the target. Another colour format keeps the texture.
TEST_F(TargetNodes, ScreenSizedTargetShowsItsOperatorDrawnStraightOnTheScreen) {
  auto circle = harness::makeOperator("CircleGen", {{"fRadius", 0.4}});
  auto graded = harness::makeOperator("TransformColor", {{"fOffset", 0.1}, {"fScale", 0.7}, {"iAlphaOp", 0}});
  connect(graded.get(), circle.get());
  ZRenderTargetNode node(42);
  setCodes(&node, {64, 64, 0});
  connect(&node, graded.get());

  // Called alone, evaluate always goes through a texture here and so supplies the reference
  // picture; only render may take the direct way.
  node.evaluate();
  ASSERT_NE(node.out.texture, nullptr);
  displayTexture(node.out.textureName);
  const std::vector<unsigned char> shown = screenPixels();
  // Removes the reference picture, so that the comparison cannot pass on pixels left over from it.
  glClear(GL_COLOR_BUFFER_BIT);
  node.render();
  EXPECT_EQ(node.out.texture, nullptr) << "drawn on the screen, no texture";
  EXPECT_EQ(gRenderContext->targetDepth, 0);
  const std::vector<unsigned char> direct = screenPixels();
  EXPECT_TRUE(direct == shown) << "the same pixels as the texture shown";
  EXPECT_NE(std::count(direct.begin(), direct.end(), direct[0]), static_cast<long>(direct.size()))
      << "a picture, not one colour";

  setCodes(&node, {64, 64, 1});
  node.render();
  EXPECT_NE(node.out.texture, nullptr) << "a float target is shown through its texture";
}

TEST_F(TargetNodes, DisplayKeepsACachedChainPinned) {
  ZPlayer player;
  // The global points to a local object, so it has to be set back to null before the test returns.
  gPlayer = &player;
  auto circle = harness::makeOperator("CircleGen", {{"fRadius", 0.5}});
  ZCache cache(3);
  connect(&cache, circle.get());
  ZRenderTargetNode cached(42);
  setCodes(&cached, {131, 131, 1});
  connect(&cached, &cache);

  cached.render();
  TextureSet* set = cached.out.texture;
  ASSERT_NE(set, nullptr);
  // The display gives back its own hold only. If it dropped the cache's pin too, the set would go
  // on the free stack and the next chain of the same configuration could take it.
  EXPECT_EQ(set->count, 1) << "the cache still holds its pin after the display";
  const std::vector<TextureSet*>& free = set->pool->freeStack;
  EXPECT_EQ(std::count(free.begin(), free.end(), set), 0);

  // Another chain of the same configuration must not draw over the cached texture.
  auto black = harness::makeOperator("CircleGen", {{"fRadius", 0.001}});
  ZRenderTargetNode other(42);
  setCodes(&other, {131, 131, 1});
  connect(&other, black.get());
  other.render();
  EXPECT_NE(other.out.texture, set);
  cached.render();
  std::vector<float> texels = harness::readTexture(set->colorTextures[0]);
  // The index is the red value of texel (4, 4) of the 8 × 8 texture, right beside its centre: (4 *
  // 8 + 4) * 4 = 144.
  EXPECT_GT(texels[(4 * 8 + 4) * 4], 0.8f) << "the cached circle is intact";
  gPlayer = nullptr;
}

TEST_F(TargetNodes, FullTargetDrawsItsInputsAndGetTextureSelectsFromTheSet) {
  ClearNode clear;
  ZRenderTargetNode target(41);
  setCodes(&target, {131, 131, 0, 1, 2});  // 8 × 8, depth 24, RGBA32F, two colours
  connect(&target, &clear);
  target.evaluate();
  TextureSet* set = target.out.texture;
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(target.out.kind, kOutputTargetSet);
  // The second texture is read because a clear reaches it only when both colour textures are set
  // as draw buffers.
  std::vector<float> second = harness::readTexture(set->colorTextures[1]);
  EXPECT_EQ(std::vector<float>(second.begin(), second.begin() + 4), (std::vector<float>{0.5f, 0.25f, 1, 1}));

  // Selector 0 is the depth texture and colours count from 1, so colour slot i has the number i +
  // 1.
  struct Case { int which; unsigned int name; };
  const Case cases[] = {{0, set->depthTexture}, {1, set->colorTextures[0]}, {2, set->colorTextures[1]}};
  for (const Case& c : cases) {
    ZGetTexture get;
    setCodes(&get, {c.which});
    connect(&get, &target);
    get.evaluate();
    EXPECT_EQ(get.out.textureName, c.name) << "texture " << c.which;
    EXPECT_NE(get.out.textureName, 0u);
  }

  ZGetTexture depth;
  setCodes(&depth, {0});
  connect(&depth, &target);
  depth.render();  // the depth texture compares to intensity; the cleared 0.75 is below every r of 0
  EXPECT_EQ(gRenderContext->boundTexture[0], depth.out.textureName);

  ZGetTexture empty;
  empty.evaluate();
  EXPECT_EQ(empty.out.texture, nullptr);
  EXPECT_EQ(empty.out.textureName, 0u);
}

// Formats and counts are plain numbers in the content: one out of range must not reach past
// the format tables or the four colour slots of a set.
TEST_F(TargetNodes, OutOfRangeFormatsMeanNoneAndColourCountsStayWithinFour) {
  struct Case {
    // Depth and colour formats outside 0 to 3 become 3, which means none, and the count is held
    // between 1 and 4: 6 becomes 4, while 0 and -3 become 1.
    int depth, color, count;
    int wantDepth, wantColor, wantCount;
  } cases[] = {
      {0, 1, 6, 0, 1, 4},
      {-2, 9, 0, 3, 3, 1},
      {7, -1, 4, 3, 3, 4},
      {2, 4, -3, 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", colour " << c.color << ", count " << c.count);
    ZRenderTargetNode node(41);
    setCodes(&node, {130, 129, c.depth, c.color, c.count});  // 4 × 2
    node.evaluate();
    TextureSet* set = node.out.texture;
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->config.depthFormat, c.wantDepth);
    EXPECT_EQ(set->config.colorFormat, c.wantColor);
    EXPECT_EQ(set->config.colorCount, c.wantCount);
    // Both fields still have the values of an unused set, which a write past the fourth colour
    // slot could have changed.
    EXPECT_EQ(set->count, 0) << "nothing was written past the colour slots";
    EXPECT_EQ(set->usedIndex, -1);
    // A texture name of 0 means that none was made, which must be the case exactly when the format
    // is 3.
    EXPECT_EQ(set->depthTexture != 0, c.wantDepth != 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(set->colorTextures[i] != 0, c.wantColor != 3 && i < c.wantCount) << i;
  }

  ZRenderTargetNode chain(42);
  setCodes(&chain, {130, 129, 12});
  auto circle = harness::makeOperator("CircleGen", {{"fRadius", 0.5}});
  connect(&chain, circle.get());
  chain.evaluate();
  ASSERT_NE(chain.out.texture, nullptr);
  EXPECT_EQ(chain.out.texture->config.colorFormat, 3);
  // The set exists but has no colour texture, so users of the output must be ready for a name of 0
  // beside a non-null texture.
  EXPECT_EQ(chain.out.textureName, 0u);
}

TEST_F(TargetNodes, FullscreenQuadFillsThePerspectiveViewOfItsAngleAndAspect) {
  ZMaterial material;  // without a program it changes no state
  ZFullscreenQuad quad;
  quad.params[0]->floatValue = 60;
  quad.params[1]->floatValue = 2;
  quad.params[2]->floatValue = 5;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The same angle and aspect as the quad's first two parameters, so its edges should meet the
  // edges of the view.
  gluPerspective(60, 2, 0.1, 100);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4f(1, 1, 1, 1);

  // Would leave its own colour on the screen if the quad evaluated it, so black shows that the
  // input was neither used as a material nor run.
  ClearNode notAMaterial;
  connect(&quad, &notAMaterial);
  quad.evaluate();
  EXPECT_EQ(screenRgb(kScreenW / 2, kScreenH / 2), (std::vector<int>{0, 0, 0})) << "no material: nothing drawn";

  connect(&quad, &material);
  quad.evaluate();
  for (auto [x, y] : {std::pair{0, 0}, {kScreenW - 1, 0}, {0, kScreenH - 1}, {kScreenW - 1, kScreenH - 1}})
    EXPECT_EQ(screenRgb(x, y), (std::vector<int>{255, 255, 255})) << x << ", " << y;

  glClear(GL_COLOR_BUFFER_BIT);
  // The quad now covers 1.5 / 2 of the width, 150 of 200 pixels, which leaves 25 clear on each
  // side, while the height is still filled.
  quad.params[1]->floatValue = 1.5f;  // narrower than the view: the left and right edges stay clear
  quad.evaluate();
  EXPECT_EQ(screenRgb(0, kScreenH / 2), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(screenRgb(kScreenW / 2, kScreenH - 1), (std::vector<int>{255, 255, 255}));
  GLboolean depthTest = GL_FALSE;
  glGetBooleanv(GL_DEPTH_TEST, &depthTest);
  EXPECT_TRUE(depthTest) << "the depth test comes back";
}

}  // namespace
