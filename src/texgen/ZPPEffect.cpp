#include "texgen/ZPPEffect.h"

#include "render/GlEntryPoints.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/TextureDisplay.h"
#include "render/ZRenderContext.h"

namespace {

bool holdsTexture(const ZNode* n) { return n->out.kind == kOutputTexture && n->out.texture; }

void releaseInputs(ZNode* node) {
  for (int i = 0; i < node->inputCount; ++i)
    if (holdsTexture(node->inputs[i])) releaseTextureSet(node->inputs[i]->out.texture);
}

void drawCheckerboard() {
  glColor4f(0.2f, 0.2f, 0.6f, 1);
  glRectf(0, 0, 1, 1);
  glColor4f(0.4f, 0.4f, 0.8f, 1);
  for (int i = 0; i < 32; ++i)
    for (int j = i % 2; j < 32; j += 2) glRectf(j / 32.0f, i / 32.0f, (j + 1) / 32.0f, (i + 1) / 32.0f);
}

}  // namespace

void ZPPEffect::evaluate() {
  for (int i = 0; i < inputCount; ++i) {
    inputs[i]->evaluate();
    if (holdsTexture(inputs[i])) acquireTextureSet(inputs[i]->out.texture);
  }
  TextureSet* set = takeTextureSet();
  if (!set) {  // the screen has no sets to draw into
    out.texture = nullptr;
    out.textureName = 0;
    releaseInputs(this);
    return;
  }
  glClear(GL_COLOR_BUFFER_BIT);
  applyOperatorState(this);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  drawTextureQuad();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();

  out.texture = set;
  out.textureName = set->colorTextures[0];
  releaseInputs(this);
}

void ZPPEffect::render() {
  const ZRenderContext* rc = gRenderContext;
  int width = rc->viewRight - rc->viewLeft, height = rc->viewTop - rc->viewBottom;
  pushRenderTarget(width, height, 3, 0, 1, renderTargetKey(width, height, 3, 0, 1));
  evaluate();
  popRenderTarget();

  useNoProgram();
  for (int unit = 0; unit < ZRenderContext::kTextureUnits; ++unit) disableTextureUnit(unit);
  loadOverlayMatrices();
  setBlendMode(kBlendOpaque);
  setDepthMode(kDepthOff);
  setCullMode(kCullOff);
  drawCheckerboard();

  setBlendMode(kBlendAlpha);
  gRenderContext->currentMaterial = nullptr;
  bindTextureSampled(out.textureName, 0, kWrapClamp, kFilterLinear);
  drawTextureQuad();
}
