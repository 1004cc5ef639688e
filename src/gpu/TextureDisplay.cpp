/*
 * Covers the current viewport with one texture through the fixed-function pipeline. displayTexture
 * drops the current program and material, then sets up texture units, matrices and the blend,
 * depth and cull modes, and draws the quad last because its look depends on all of them.
 */
#include "gpu/TextureDisplay.h"

#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"

void useNoProgram() {
  ZRenderContext* rc = gRenderContext;
  if (rc->currentProgram != 0) {
    glUseProgram(0);  // while the record is current, so that what it has pending goes to it
    rc->currentProgram = 0;
    rc->currentRecord = nullptr;
  }
  rc->currentMaterial = nullptr;
}

void loadOverlayMatrices() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 1, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void drawTextureQuad() {
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  // The overlay projection puts y = 0 at the top edge, so v = 1 goes there and v = 0 to the
  // bottom.
  glTexCoord2f(0, 1);
  glVertex3f(0, 0, 0);
  glTexCoord2f(0, 0);
  glVertex3f(0, 1, 0);
  glTexCoord2f(1, 0);
  glVertex3f(1, 1, 0);
  glTexCoord2f(1, 1);
  glVertex3f(1, 0, 0);
  glEnd();
}

void displayTexture(unsigned int texture) {
  useNoProgram();
  bindTextureSampled(texture, 0, kWrapClamp, kFilterLinear);
  for (int unit = 1; unit < ZRenderContext::kTextureUnits; ++unit) disableTextureUnit(unit);
  loadOverlayMatrices();
  setBlendMode(kBlendOpaque);
  setDepthMode(kDepthOff);
  setCullMode(kCullOff);
  drawTextureQuad();
}
