/*
 * Initialises the render-state object and grows its per-texture caches.
 */
#include "gpu/ZRenderContext.h"

#include <algorithm>

ZRenderContext* gRenderContext = nullptr;

ZRenderContext::ZRenderContext() {
  resetState();
  gRenderContext = this;
  createNoiseTextures();
}

ZRenderContext::ZRenderContext(NoTextures) { resetState(); }

void ZRenderContext::resetState() {
  wrapCache.assign(kTextureCacheSize, -1);
  filterCache.assign(kTextureCacheSize, -1);
}

void ZRenderContext::coverTextureName(unsigned int name) {
  if (name < wrapCache.size()) return;
  // At least doubling keeps regrowth rare: from 4096 entries, name 5000 gives 8192, while name
  // 10000 gives 10001.
  size_t size = std::max<size_t>(static_cast<size_t>(name) + 1, wrapCache.size() * 2);
  wrapCache.resize(size, -1);
  filterCache.resize(size, -1);
}
