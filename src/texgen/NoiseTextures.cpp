#include "render/ZRenderContext.h"

// Blank, permutation and gradient textures: not built yet.
void ZRenderContext::createNoiseTextures() {}
