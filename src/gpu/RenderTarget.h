#pragma once
// Render targets with pooled, reference-counted texture sets.
//
// A producer takes its output set with takeTextureSet and leaves it unpinned on top of the
// free stack. A consumer pins each input right after evaluating it (acquireTextureSet), so
// the next input from the same pool gets another set, and releases its inputs once it has
// drawn its own output; a released set goes one place below the top of the free stack so
// the consumer's fresh output stays on top for its own consumer.

#include <vector>

class TextureSetPool;

struct TargetConfig {
  int width = 0, height = 0;
  int depthFormat = 0;   // 0 DEPTH24, 1 DEPTH32, 2 DEPTH16, 3 none
  int colorFormat = 0;   // 0 RGBA8, 1 RGBA32F, 2 RGBA16F, 3 none
  int colorCount = 1;    // 1 to 4
  unsigned int key = 0;
};

// width << 18 ^ height << 4 ^ depth format ^ colour format << 3 ^ colour count << 6
unsigned int renderTargetKey(int width, int height, int depthFormat, int colorFormat, int colorCount);

class TextureSet {
 public:
  TargetConfig config;
  unsigned int depthTexture = 0;
  unsigned int colorTextures[4] = {};
  bool hasStorage = false;  // the textures' storage, made when the set is first taken
  int usedIndex = -1;
  int count = 0;
  TextureSetPool* pool = nullptr;
};

class TextureSetPool {
 public:
  static constexpr int kGrowth = 4;

  std::vector<TextureSet*> freeStack;  // top is the last entry
  std::vector<TextureSet*> used;
  int capacity = 0;
  TargetConfig config;

  // Creates kGrowth sets with their textures (named, their storage still to make) and makes
  // them the free stack.
  void grow();
};

class RenderTarget {
 public:
  TargetConfig config;
  unsigned int framebuffer = 0;
  TextureSetPool pool;
};

// Finds or creates the target of this configuration, pushes it and makes it the drawing area.
void pushRenderTarget(int width, int height, int depthFormat, int colorFormat, int colorCount, unsigned int key);
// Pops the top target and restores the one below it, or the screen.
void popRenderTarget();
// The set that the top target draws into next (the top of its free stack, not removed),
// given its textures' storage the first time, attached to its framebuffer; null when no
// target is current.
TextureSet* takeTextureSet();
// Pins a set: the first pin moves it from the free stack to the used list.
void acquireTextureSet(TextureSet* set);
// Unpins a set: the last release puts it back one place below the top of the free stack.
// Releasing a set that nothing pins does nothing, so a free set is never listed twice.
void releaseTextureSet(TextureSet* set);

// Size of the current drawing area: the top render target, or the screen rectangle.
void currentViewportSize(int* width, int* height);

// Width or height of a render-target node from its size code c: below 96 a power of two
// times the current viewport, 96 to 159 2^(c - 128) pixels, from 160 a power of two times the screen;
// a size past the int range gives INT_MAX.
int sizeFromCode(int code, int viewportExtent, int screenExtent);
