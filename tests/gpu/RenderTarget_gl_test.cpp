// Render targets on the GPU: lookup by key, the target stack, pool growth, drawing into sets.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <vector>

#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"
#include "texgen/OperatorHarness.h"

namespace {

// Derives the key from the same arguments that configure the target, so the two cannot disagree.
// The defaults give a target without depth, with a single RGBA8 colour texture.
void push(int w, int h, int depth = 3, int color = 0, int count = 1) {
  pushRenderTarget(w, h, depth, color, count, renderTargetKey(w, h, depth, color, count));
}

// Meant for use between a push and its pop, while targetDepth points at a pushed target.
RenderTarget* top() { return gRenderContext->targetStack[gRenderContext->targetDepth]; }

// Returned as x, y, width and height, the order GL uses; scissor does the same, so both compare
// with the same lists.
std::vector<int> viewport() {
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

std::vector<int> scissor() {
  GLint v[4];
  glGetIntegerv(GL_SCISSOR_BOX, v);
  return {v[0], v[1], v[2], v[3]};
}

// The colour attachments the bound framebuffer draws into, GL_NONE where none.
std::vector<GLint> drawBuffers() {
  std::vector<GLint> buffers;
  for (int i = 0; i < 4; ++i) {
    GLint b = 0;
    glGetIntegerv(GL_DRAW_BUFFER0 + i, &b);
    buffers.push_back(b);
  }
  return buffers;
}

class RenderTargetGl : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    // The context is reset for every test, so target lookups and pool sizes do not depend on which
    // tests ran before. The screen size of 200 × 100 is the one expected after the last pop.
    harness::resetContext(200, 100);
  }
};

TEST_F(RenderTargetGl, TargetsAreFoundByConfigurationInTheirBucket) {
  // 1 × 1 and 35 × 176 (no depth, RGBA8, one colour) share bucket 3998.
  push(1, 1);
  // The pointer stays usable after the pop, as popping only leaves the target and does not destroy
  // it. The comparisons below rely on that.
  RenderTarget* small = top();
  popRenderTarget();
  push(35, 176);
  RenderTarget* tall = top();
  popRenderTarget();
  push(35, 176, 3, 1, 1);  // same size, float colour: another target
  RenderTarget* tallFloat = top();
  popRenderTarget();

  EXPECT_NE(small, tall);
  EXPECT_NE(tall, tallFloat);
  RenderTarget** bucket = gRenderContext->targetTable[3998];
  // Targets that share a bucket stand in the order of their creation, so a lookup has to compare
  // the configuration and not just take the first entry.
  EXPECT_EQ(bucket[0], small);
  EXPECT_EQ(bucket[1], tall);
  push(35, 176);
  EXPECT_EQ(top(), tall) << "found again, not created again";
  popRenderTarget();
  push(1, 1);
  EXPECT_EQ(top(), small);
  popRenderTarget();
  EXPECT_EQ(small->pool.capacity, 4) << "a new target starts with four sets";
}

TEST_F(RenderTargetGl, PopRestoresTheTargetBelowOrTheScreen) {
  // These are edges, not sizes: the screen is 210 - 10 = 200 wide and 120 - 20 = 100 high, with
  // its origin at 10, 20. The checks after the last pop expect these numbers.
  gRenderContext->viewLeft = 10;
  gRenderContext->viewBottom = 20;
  gRenderContext->viewRight = 210;
  gRenderContext->viewTop = 120;
  // The outer target has three colours and the inner one has one, so the pop must restore the list
  // of draw buffers and not only the framebuffer and viewport.
  push(64, 32, 3, 0, 3);
  push(16, 8);
  int w, h;
  currentViewportSize(&w, &h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 16, 8}));
  EXPECT_EQ(scissor(), (std::vector<int>{0, 0, 16, 8}));
  EXPECT_EQ(drawBuffers(), (std::vector<GLint>{GL_COLOR_ATTACHMENT0_EXT, GL_NONE, GL_NONE, GL_NONE}));
  popRenderTarget();
  EXPECT_EQ(viewport(), (std::vector<int>{0, 0, 64, 32}));
  EXPECT_EQ(scissor(), (std::vector<int>{0, 0, 64, 32}));
  EXPECT_EQ(drawBuffers(), (std::vector<GLint>{GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                               GL_COLOR_ATTACHMENT2_EXT, GL_NONE}))
      << "the target below draws into its three attachments again";
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(static_cast<unsigned>(framebuffer), top()->framebuffer);
  popRenderTarget();
  EXPECT_EQ(viewport(), (std::vector<int>{10, 20, 200, 100}));
  EXPECT_EQ(scissor(), (std::vector<int>{10, 20, 200, 100}));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(framebuffer, 0);
  currentViewportSize(&w, &h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  // Code that takes a set must therefore have a target pushed, or check for null.
  EXPECT_EQ(takeTextureSet(), nullptr) << "the screen has no sets";
}

TEST_F(RenderTargetGl, PoolGrowsByFourWhenEverySetIsPinned) {
  push(8, 8, 0, 1, 2);
  std::set<unsigned int> names;
  std::vector<TextureSet*> pinned;
  for (int i = 0; i < 4; ++i) {
    TextureSet* s = takeTextureSet();
    // Pinning is what moves a set from the free stack to the used list. Without it, the next take
    // could return the same set and the pool would not run out.
    acquireTextureSet(s);
    pinned.push_back(s);
  }
  TextureSetPool& pool = top()->pool;
  EXPECT_EQ(pool.capacity, 4);
  EXPECT_TRUE(pool.freeStack.empty());
  TextureSet* fresh = takeTextureSet();
  EXPECT_EQ(pool.capacity, 8);
  // The fresh set was taken but not pinned, so it still counts as free and all four new sets are
  // on the stack.
  EXPECT_EQ(pool.freeStack.size(), 4u);
  EXPECT_EQ(std::count(pinned.begin(), pinned.end(), fresh), 0);
  // The used list keeps the order in which the sets were pinned.
  EXPECT_EQ(pool.used, pinned);
  // The four free sets, the fresh one among them, join the four pinned ones, so the loop below
  // visits all 8 sets of the pool.
  for (TextureSet* s : pool.freeStack) pinned.push_back(s);
  for (TextureSet* s : pinned) {
    names.insert({s->depthTexture, s->colorTextures[0], s->colorTextures[1]});
    // The target has two colours, so the third slot stays 0.
    EXPECT_EQ(s->colorTextures[2], 0u);
  }
  // Eight sets with three textures each must give 24 different names; a texture shared between
  // sets would make the count smaller.
  EXPECT_EQ(names.size(), 8u * 3) << "every set has its own depth and two colour textures";
  EXPECT_EQ(names.count(0), 0u);
  for (TextureSet* s : pool.used) releaseTextureSet(s);
  popRenderTarget();
}

TEST_F(RenderTargetGl, SetTexturesAreClampedUnfilteredAndDepthComparesToIntensity) {
  push(4, 2, 1, 2, 2);  // depth 32, RGBA16F, two colours
  TextureSet* s = takeTextureSet();
  // The set and its textures outlive the pop, so they can be examined with the screen as the
  // current target.
  popRenderTarget();
  struct Case {
    const char* what;
    unsigned int texture;
    GLint internalFormat;
  } cases[] = {
      {"depth", s->depthTexture, GL_DEPTH_COMPONENT32},
      {"colour 0", s->colorTextures[0], GL_RGBA16F_ARB},
      {"colour 1", s->colorTextures[1], GL_RGBA16F_ARB},
  };
  // Answers for the texture on the active unit, so unit 0 is made active after each bindTexture
  // before it is called.
  auto parameter = [](GLenum name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bindTexture(c.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_CLAMP);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(gRenderContext->wrapCache[c.texture], kWrapClamp);
    EXPECT_EQ(gRenderContext->filterCache[c.texture], kFilterNearest);
    GLint format = 0, width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(format, c.internalFormat);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
  }
  bindTexture(s->depthTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  // Intensity puts the result in all four channels. With the comparison on, a shadow sampler reads
  // 1 where its reference depth is at most the stored depth, and 0 elsewhere.
  EXPECT_EQ(parameter(GL_DEPTH_TEXTURE_MODE), GL_INTENSITY);
  EXPECT_EQ(parameter(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
  EXPECT_EQ(parameter(GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
}

TEST_F(RenderTargetGl, SetTexturesGetTheirStorageWhenFirstTakenLeavingTheBindingsAsTheyWere) {
  // Binds directly and then puts the previous texture back, so that looking at a width does not
  // upset the cached bindings under test. GL reports width 0 for a level without storage.
  auto width = [](unsigned int texture) {
    GLint previous = 0, w = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return w;
  };
  auto binding = [](GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
  };
  push(6, 3, 0, 0, 2);
  TextureSetPool& pool = top()->pool;
  // Copied, so that the list of sets stays the same whatever the take does to the free stack.
  const std::vector<TextureSet*> sets = pool.freeStack;
  for (TextureSet* s : sets)
    for (unsigned int texture : {s->depthTexture, s->colorTextures[0], s->colorTextures[1]})
      EXPECT_EQ(width(texture), 0) << "no storage before the set is taken";

  // Something else is bound on another unit, which is the active one.
  unsigned int other = 0;
  glGenTextures(1, &other);
  bindTexture(other, 1);
  // Noted before the take, because allocating storage has to bind the new textures somewhere, and
  // both values must be back afterwards.
  const GLint active = binding(GL_ACTIVE_TEXTURE), bound = binding(GL_TEXTURE_BINDING_2D);
  TextureSet* taken = takeTextureSet();
  EXPECT_EQ(binding(GL_ACTIVE_TEXTURE), active);
  EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), bound) << "the cached bindings stay those of GL";
  // Completeness needs attachments with storage, so this also shows that the storage was there in
  // time for the framebuffer.
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  for (TextureSet* s : sets)
    for (unsigned int texture : {s->depthTexture, s->colorTextures[0], s->colorTextures[1]})
      EXPECT_EQ(width(texture), s == taken ? 6 : 0);
  popRenderTarget();
  disableTextureUnit(1);
}

TEST_F(RenderTargetGl, TakenSetIsAttachedAndReceivesTheDrawing) {
  push(4, 4, 2, 1, 2);
  TextureSet* s = takeTextureSet();
  EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
  glClearColor(0.25f, -1.5f, 3, 1);
  // A clear writes to every enabled draw buffer, so one call fills both colour textures.
  glClear(GL_COLOR_BUFFER_BIT);
  // The clear colour is global GL state, so it is put back to 0 for whatever clears next.
  glClearColor(0, 0, 0, 0);
  popRenderTarget();
  for (unsigned int texture : {s->colorTextures[0], s->colorTextures[1]}) {
    std::vector<float> texels = harness::readTexture(texture);
    // 4 × 4 texels with four components make 64 floats. ASSERT is needed because the next line
    // reads the first four.
    ASSERT_EQ(texels.size(), 64u);
    EXPECT_EQ(std::vector<float>(texels.begin(), texels.begin() + 4), (std::vector<float>{0.25f, -1.5f, 3, 1}))
        << "both colour attachments are drawn, float colours unclamped";
  }
}

}  // namespace
