#include "gpu/RenderTarget.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"

namespace {

constexpr GLenum kDepthFormats[3] = {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT16};
constexpr GLenum kColorFormats[3] = {GL_RGBA8, GL_RGBA32F_ARB, GL_RGBA16F_ARB};
constexpr int kNoDepth = 3;
constexpr int kNoColor = 3;

// A texture of the set's size bound on unit 0, clamped and unfiltered.
unsigned int newSetTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  bindTextureSampled(name, 0, kWrapClamp, kFilterNearest);
  return name;
}

TextureSet* createTextureSet(TextureSetPool* pool) {
  const TargetConfig& c = pool->config;
  TextureSet* set = new TextureSet();
  set->config = c;
  set->pool = pool;
  if (c.depthFormat != kNoDepth) {
    set->depthTexture = newSetTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  if (c.colorFormat != kNoColor)
    for (int i = 0; i < c.colorCount; ++i) set->colorTextures[i] = newSetTexture();
  return set;
}

// Gives the set's textures their storage, leaving every binding as it was. Done when a set is
// first drawn into rather than when its pool grows: of the four sets a pool grows by, often
// only one or two are ever used, and a software driver clears each new texture's memory,
// which for a screen-sized set costs more than drawing into it.
void makeStorage(TextureSet* set) {
  const TargetConfig& c = set->config;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  if (c.depthFormat != kNoDepth) {
    glBindTexture(GL_TEXTURE_2D, set->depthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, kDepthFormats[c.depthFormat], c.width, c.height, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
  }
  if (c.colorFormat != kNoColor)
    for (int i = 0; i < c.colorCount; ++i) {
      glBindTexture(GL_TEXTURE_2D, set->colorTextures[i]);
      glTexImage2D(GL_TEXTURE_2D, 0, kColorFormats[c.colorFormat], c.width, c.height, 0, GL_RGBA, GL_FLOAT,
                   nullptr);
    }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  set->hasStorage = true;
}

// Makes the target the drawing area: its framebuffer, draw buffers, viewport and scissor box.
void bindTarget(const RenderTarget* target) {
  static const GLenum kAttachments[4] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT,
                                         GL_COLOR_ATTACHMENT2_EXT, GL_COLOR_ATTACHMENT3_EXT};
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
  glDrawBuffers(target->config.colorCount, kAttachments);
  glViewport(0, 0, target->config.width, target->config.height);
  glScissor(0, 0, target->config.width, target->config.height);
}

bool sameConfig(const TargetConfig& a, const TargetConfig& b) {
  return a.key == b.key && a.width == b.width && a.height == b.height && a.depthFormat == b.depthFormat &&
         a.colorFormat == b.colorFormat && a.colorCount == b.colorCount;
}

RenderTarget* findOrCreateTarget(const TargetConfig& config) {
  RenderTarget** bucket = gRenderContext->targetTable[config.key % ZRenderContext::kTargetBuckets];
  int slot = 0;
  for (; slot < ZRenderContext::kTargetBucketSize && bucket[slot]; ++slot)
    if (sameConfig(bucket[slot]->config, config)) return bucket[slot];
  RenderTarget* target = new RenderTarget();
  target->config = config;
  target->pool.config = config;
  glGenFramebuffersEXT(1, &target->framebuffer);
  target->pool.grow();
  // A configuration beyond a full bucket is used but not recorded.
  if (slot < ZRenderContext::kTargetBucketSize) bucket[slot] = target;
  return target;
}

}  // namespace

unsigned int renderTargetKey(int width, int height, int depthFormat, int colorFormat, int colorCount) {
  unsigned int w = width, h = height, d = depthFormat, c = colorFormat, n = colorCount;
  return (w << 18) ^ (h << 4) ^ d ^ (c << 3) ^ (n << 6);
}

void TextureSetPool::grow() {
  for (int i = 0; i < kGrowth; ++i) freeStack.push_back(createTextureSet(this));
  capacity += kGrowth;
}

void pushRenderTarget(int width, int height, int depthFormat, int colorFormat, int colorCount, unsigned int key) {
  ZRenderContext* rc = gRenderContext;
  if (rc->targetDepth + 1 >= ZRenderContext::kTargetStackSize) return;  // deeper than the stack: draw on
  TargetConfig config;
  config.width = width;
  config.height = height;
  config.depthFormat = depthFormat;
  config.colorFormat = colorFormat;
  config.colorCount = colorCount;
  config.key = key;
  RenderTarget* target = findOrCreateTarget(config);
  rc->targetStack[++rc->targetDepth] = target;
  bindTarget(target);
}

void popRenderTarget() {
  ZRenderContext* rc = gRenderContext;
  if (rc->targetDepth == 0) return;
  rc->targetStack[rc->targetDepth--] = nullptr;
  if (RenderTarget* top = rc->targetStack[rc->targetDepth]) {
    bindTarget(top);
  } else {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    int w = rc->viewRight - rc->viewLeft, h = rc->viewTop - rc->viewBottom;
    glViewport(rc->viewLeft, rc->viewBottom, w, h);
    glScissor(rc->viewLeft, rc->viewBottom, w, h);
  }
}

TextureSet* takeTextureSet() {
  RenderTarget* target = gRenderContext->targetStack[gRenderContext->targetDepth];
  if (!target) return nullptr;
  TextureSetPool& pool = target->pool;
  if (pool.freeStack.empty()) pool.grow();
  TextureSet* set = pool.freeStack.back();
  if (!set->hasStorage) makeStorage(set);
  if (set->config.depthFormat != kNoDepth)
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, set->depthTexture, 0);
  if (set->config.colorFormat != kNoColor)
    for (int i = 0; i < set->config.colorCount; ++i)
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D,
                                set->colorTextures[i], 0);
  glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  return set;
}

void acquireTextureSet(TextureSet* set) {
  if (set->count == 0) {
    // An unpinned set is on the free stack, normally on top: take it out from there.
    std::vector<TextureSet*>& free = set->pool->freeStack;
    auto it = std::find(free.rbegin(), free.rend(), set);
    if (it != free.rend()) free.erase(std::next(it).base());
    set->usedIndex = static_cast<int>(set->pool->used.size());
    set->pool->used.push_back(set);
  }
  set->count += 1;
}

void releaseTextureSet(TextureSet* set) {
  if (set->count <= 0) return;
  if (--set->count > 0) return;
  TextureSetPool* pool = set->pool;
  if (pool->freeStack.empty())
    pool->freeStack.push_back(set);
  else
    pool->freeStack.insert(pool->freeStack.end() - 1, set);
  TextureSet* last = pool->used.back();
  pool->used[set->usedIndex] = last;
  last->usedIndex = set->usedIndex;
  pool->used.pop_back();
  set->usedIndex = -1;
}

void currentViewportSize(int* width, int* height) {
  ZRenderContext* rc = gRenderContext;
  RenderTarget* top = rc->targetStack[rc->targetDepth];
  if (top) {
    *width = top->config.width;
    *height = top->config.height;
  } else {
    *width = rc->viewRight - rc->viewLeft;
    *height = rc->viewTop - rc->viewBottom;
  }
}

int sizeFromCode(int code, int viewportExtent, int screenExtent) {
  float size;
  if (code < 96) size = std::ldexp(static_cast<float>(viewportExtent), code - 64);
  else if (code < 160) size = std::ldexp(1.0f, code - 128);
  else size = std::ldexp(static_cast<float>(screenExtent), code - 192);
  // Sizes past the int range (which no driver can allocate anyway) stay at its top rather
  // than overflowing the conversion.
  return size < 2147483648.0f ? static_cast<int>(size) : INT_MAX;
}
