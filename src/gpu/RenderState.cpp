#include "gpu/RenderState.h"

#include "gpu/MatrixStack.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"

void clearProgram() {
  ZRenderContext* rc = gRenderContext;
  if (rc->currentProgram == 0) return;
  glUseProgram(0);  // while the record is current, so that what it has pending goes to it
  rc->currentProgram = 0;
  rc->currentRecord = nullptr;
}

void setBlendMode(int mode) {
  ZRenderContext* rc = gRenderContext;
  rc->currentMaterial = nullptr;
  if (mode == rc->blendMode) return;
  if (mode == kBlendOpaque) {
    glDisable(GL_BLEND);
  } else {
    if (rc->blendMode == kBlendOpaque) glEnable(GL_BLEND);
    if (mode == kBlendAlpha)
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
      glBlendFunc(GL_ONE, GL_ONE);
    glBlendEquation(mode == kBlendSubtractive ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD);
  }
  rc->blendMode = mode;
}

void setDepthMode(int mode) {
  ZRenderContext* rc = gRenderContext;
  rc->currentMaterial = nullptr;
  if (mode == rc->depthMode) return;
  if (mode == kDepthOff) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(mode == kDepthTestWrite ? GL_TRUE : GL_FALSE);
  }
  rc->depthMode = mode;
}

void setCullMode(int mode) {
  ZRenderContext* rc = gRenderContext;
  rc->currentMaterial = nullptr;
  if (mode == rc->cullMode) return;
  if (mode == kCullOff) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(mode == kCullBack ? GL_BACK : GL_FRONT);
  }
  rc->cullMode = mode;
}

void bindTexture(unsigned name, int unit) {
  unsigned int& bound = gRenderContext->boundTexture[unit];
  // A unit switched off (cache 0) still holds its last texture, so it binds even name 0:
  // otherwise the modes set next would reach that old texture.
  if (bound == name && bound != 0) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  if (bound == 0) glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  bound = name;
}

void bindTextureSampled(unsigned name, int unit, int wrap, int filter) {
  ZRenderContext* rc = gRenderContext;
  const bool alreadyBound = rc->boundTexture[unit] == name;
  bindTexture(name, unit);
  rc->coverTextureName(name);
  // A texture that was already bound on its unit left the active unit wherever the last
  // switch put it; the parameters must reach this texture, so select its unit first.
  if (alreadyBound && (rc->wrapCache[name] != wrap || rc->filterCache[name] != filter))
    glActiveTexture(GL_TEXTURE0 + unit);
  if (rc->wrapCache[name] != wrap) {
    GLint mode = wrap == kWrapRepeat ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
    rc->wrapCache[name] = wrap;
  }
  if (rc->filterCache[name] != filter) {
    GLint mode = filter == kFilterLinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    rc->filterCache[name] = filter;
  }
}

void disableTextureUnit(int unit) {
  unsigned int& bound = gRenderContext->boundTexture[unit];
  if (bound == 0) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glDisable(GL_TEXTURE_2D);
  bound = 0;
}

void resetRenderState() {
  ZRenderContext* rc = gRenderContext;
  glUseProgram(0);  // first: the current record's pending matrices go to it
  rc->currentMaterial = nullptr;
  rc->currentProgram = 0;
  rc->currentRecord = nullptr;
  rc->blendMode = kBlendAlpha;
  rc->depthMode = kDepthTestWrite;
  rc->cullMode = kCullBack;

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBlendEquation(GL_FUNC_ADD);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glFrontFace(GL_CCW);
  glDisable(GL_LIGHTING);

  rc->targetDepth = 0;
  rc->targetStack[0] = nullptr;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  for (int unit = 0; unit < ZRenderContext::kTextureUnits; ++unit) disableTextureUnit(unit);

  for (int mode : {kMatrixProjection, kMatrixView, kMatrixModel}) {
    matrixSelect(mode);
    rc->depth[mode] = 0;
    matrixLoadIdentity();
  }
}
