#pragma once
// Render targets with pooled, reference-counted texture sets.

class RenderTarget;
class TextureSetPool;

struct TargetConfig {
  int width = 0, height = 0;
  int depthFormat = 0;   // 0 DEPTH24, 1 DEPTH32, 2 DEPTH16, 3 none
  int colorFormat = 0;   // 0 RGBA8, 1 RGBA32F, 2 RGBA16F, 3 none
  int colorCount = 1;    // 1 to 4
  unsigned int key = 0;
};

class TextureSet {
 public:
  TargetConfig config;
  unsigned int depthTexture = 0;
  unsigned int colorTextures[4] = {};
  int usedIndex = -1;
  int count = 0;
  TextureSetPool* pool = nullptr;
};

class TextureSetPool {
 public:
  TextureSet** freeStack = nullptr;
  int freeCount = 0;
  TextureSet** used = nullptr;
  int usedCount = 0;
  int capacity = 0;
  TargetConfig config;
};

class RenderTarget {
 public:
  TargetConfig config;
  unsigned int framebuffer = 0;
  TextureSetPool pool;
};

// Size of the current drawing area: the top render target, or the screen rectangle.
void currentViewportSize(int* width, int* height);
