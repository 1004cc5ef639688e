#include "texgen/ZPPEffect.h"

#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/TextureDisplay.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "render/ProgramNodes.h"

namespace {

bool holdsTexture(const ZNode* n) { return n->out.kind == kOutputTexture && n->out.texture; }

// The sets pinned for the inputs, released exactly once each after drawing, so that a node
// standing twice among the inputs (evaluated twice, with two sets) leaves nothing pinned.
struct PinnedInputs {
  TextureSet* sets[ZNode::kMaxInputs] = {};
  int count = 0;
  // There is no bounds check: the array has room for one set per input slot, and the caller pins
  // at most one for each.
  void pin(TextureSet* set) {
    acquireTextureSet(set);
    sets[count++] = set;
  }
  void releaseAll() {
    for (int i = 0; i < count; ++i) releaseTextureSet(sets[i]);
  }
};

void drawCheckerboard() {
  glColor4f(0.2f, 0.2f, 0.6f, 1);
  glRectf(0, 0, 1, 1);
  glColor4f(0.4f, 0.4f, 0.8f, 1);
  // Starting at i % 2 shifts odd rows by one cell, so only half the cells are drawn over the
  // darker base.
  for (int i = 0; i < 32; ++i)
    for (int j = i % 2; j < 32; j += 2) glRectf(j / 32.0f, i / 32.0f, (j + 1) / 32.0f, (i + 1) / 32.0f);
}

// State for drawing a texture operator: its program and inputs, opaque, no depth, no culling.
void applyOperatorState(ZPPEffect* effect) {
  if (effect->record) {
    useProgramRecord(effect->record, effect, 0);
    bindInputTextures(effect->record, effect, 0);
  } else {
    clearProgram();
  }
  setBlendMode(kBlendOpaque);
  setDepthMode(kDepthOff);
  setCullMode(kCullOff);
  gRenderContext->currentMaterial = nullptr;
}

// The operator's full-viewport quad, with its program and inputs.
void drawOperator(ZPPEffect* effect) {
  applyOperatorState(effect);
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
}

}  // namespace

void ZPPEffect::evaluate() {
  PinnedInputs pinned;
  for (int i = 0; i < inputCount; ++i) {
    inputs[i]->evaluate();
    if (holdsTexture(inputs[i])) pinned.pin(inputs[i]->out.texture);
  }
  TextureSet* set = takeTextureSet();
  if (!set) {  // the screen has no sets to draw into
    out.texture = nullptr;
    out.textureName = 0;
    pinned.releaseAll();
    return;
  }
  glClear(GL_COLOR_BUFFER_BIT);
  drawOperator(this);
  out.texture = set;
  out.textureName = set->colorTextures[0];
  pinned.releaseAll();
}

bool ZPPEffect::drawOnScreen() {
  const ZRenderContext* rc = gRenderContext;
  int width = rc->viewRight - rc->viewLeft, height = rc->viewTop - rc->viewBottom;
  // Operators among the inputs draw into sets of the target they would have drawn in.
  pushRenderTarget(width, height, 3, 0, 1, renderTargetKey(width, height, 3, 0, 1));
  PinnedInputs pinned;
  for (int i = 0; i < inputCount; ++i) {
    inputs[i]->evaluate();
    if (holdsTexture(inputs[i])) pinned.pin(inputs[i]->out.texture);
  }
  popRenderTarget();
  drawOperator(this);
  out.texture = nullptr;
  out.textureName = 0;
  pinned.releaseAll();
  return true;
}

void ZPPEffect::render() {
  const ZRenderContext* rc = gRenderContext;
  int width = rc->viewRight - rc->viewLeft, height = rc->viewTop - rc->viewBottom;
  // The operators need a current target, so one of the viewport's size is pushed just for the
  // evaluation.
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
