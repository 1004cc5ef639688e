/*
 * Sets the fixed-function state that plain test drawing relies on, so settings left by earlier
 * drawing do not show in the pixels.
 */
#include "support/PlainDrawing.h"

#include "platform/GlEntryPoints.h"

void beginPlainDrawing(int size, float left, float right, float bottom, float top) {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glUseProgram(0);
  glViewport(0, 0, size, size);
  // Must be off before glClear, which the scissor box would otherwise clip.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
}
