#include "render/RenderTargetNodes.h"

#include <cmath>
#include <numbers>

#include "gpu/RenderTarget.h"
#include "gpu/TextureDisplay.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "scene/NodeTypes.h"

namespace {

constexpr int kMaterialType = 35;

int storedInt(const ZNode* node, int index) { return node->params[index]->intValue; }

// Formats come from the content as plain numbers; one outside 0 to 3 means none (3), so a
// bad value never indexes past the format tables.
int formatOrNone(int format) { return format >= 0 && format <= 3 ? format : 3; }
// A texture set has four colour slots.
int colorCountInRange(int count) { return count < 1 ? 1 : count > 4 ? 4 : count; }

}  // namespace

void ZRenderTargetNode::evaluate() {
  int viewWidth, viewHeight;
  currentViewportSize(&viewWidth, &viewHeight);
  const ZRenderContext* rc = gRenderContext;
  int width = sizeFromCode(storedInt(this, 0), viewWidth, rc->viewRight - rc->viewLeft);
  int height = sizeFromCode(storedInt(this, 1), viewHeight, rc->viewTop - rc->viewBottom);
  bool full = typeId == kRenderTargetFull;
  int depthFormat = full ? formatOrNone(storedInt(this, 2)) : 3;
  int colorFormat = formatOrNone(full ? storedInt(this, 3) : storedInt(this, 2));
  int colorCount = full ? colorCountInRange(storedInt(this, 4)) : 1;
  pushRenderTarget(width, height, depthFormat, colorFormat, colorCount,
                   renderTargetKey(width, height, depthFormat, colorFormat, colorCount));
  if (full) {
    out.texture = takeTextureSet();
    for (int i = 0; i < inputCount; ++i) inputs[i]->evaluate();
  } else if (ZNode* chain = resolve(input(0))) {
    chain->evaluate();
    out.texture = chain->out.texture;
    out.textureName = out.texture ? out.texture->colorTextures[0] : 0;
  } else {
    out.texture = nullptr;
    out.textureName = 0;
  }
  popRenderTarget();
}

// evaluate pins nothing, so the display has no reference to give back: releasing here would
// take the pin of whoever holds the set (a cache) and let the pool draw over its texture.
void ZRenderTargetNode::render() {
  // Shown on the screen at the screen's size, an 8-bit texture is a copy of what its chain
  // draws: a chain that can draw there itself gives the same pixels without the texture and
  // one full-screen pass fewer.
  if (typeId != kRenderTargetFull && gRenderContext->targetDepth == 0 && formatOrNone(storedInt(this, 2)) == 0) {
    const ZRenderContext* rc = gRenderContext;
    int screenWidth = rc->viewRight - rc->viewLeft, screenHeight = rc->viewTop - rc->viewBottom;
    ZNode* chain = resolve(input(0));
    if (sizeFromCode(storedInt(this, 0), screenWidth, screenWidth) == screenWidth &&
        sizeFromCode(storedInt(this, 1), screenHeight, screenHeight) == screenHeight && chain &&
        chain->drawOnScreen()) {
      out.texture = nullptr;
      out.textureName = 0;
      return;
    }
  }
  evaluate();
  if (out.texture) displayTexture(out.texture->colorTextures[0]);
}

void ZGetTexture::evaluate() {
  out.texture = nullptr;
  out.textureName = 0;
  ZNode* source = resolve(input(0));
  if (!source) return;
  source->evaluate();
  out.texture = source->out.texture;
  int which = storedInt(this, 0);
  if (!out.texture) return;
  if (which == 0)
    out.textureName = out.texture->depthTexture;
  else if (which >= 1 && which <= 4)
    out.textureName = out.texture->colorTextures[which - 1];
}

void ZGetTexture::render() {
  evaluate();
  displayTexture(out.textureName);
}

void ZFullscreenQuad::evaluate() {
  ZNode* material = resolve(input(0));
  if (!material || material->typeId != kMaterialType) return;
  material->evaluate();
  float fov = paramFloat(this, 0), aspect = paramFloat(this, 1), distance = paramFloat(this, 2);
  float h = std::tan(fov / 2 * std::numbers::pi_v<float> / 180) * distance;
  float w = h * aspect;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glTexCoord2f(0, 0);
  glVertex3f(-w, -h, -distance);
  glNormal3f(0, 0, 1);
  glTexCoord2f(1, 0);
  glVertex3f(w, -h, -distance);
  glNormal3f(0, 0, 1);
  glTexCoord2f(1, 1);
  glVertex3f(w, h, -distance);
  glNormal3f(0, 0, 1);
  glTexCoord2f(0, 1);
  glVertex3f(-w, h, -distance);
  glEnd();
  glPopAttrib();
  glPopMatrix();
  // A whole pass of pixels: flushed at once, llvmpipe's threads draw it while the main thread
  // sets up what follows in the same target (a backdrop, then the scene's meshes).
  glFlush();
}
