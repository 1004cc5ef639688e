/*
 * Starts both caches with 4096 entries of -1; one constructor also creates the noise textures.
 */
#include "render/ZRenderContext.h"

ZRenderContext* gRenderContext = nullptr;

ZRenderContext::ZRenderContext() {
  resetState();
  createNoiseTextures();
}

ZRenderContext::ZRenderContext(NoTextures) { resetState(); }

void ZRenderContext::resetState() {
  wrapCache.assign(4096, -1);
  filterCache.assign(4096, -1);
}
