#include "platform/GlEntryPoints.h"

int glInt(int what) { return what; }  // not a GL function

void draw() {
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(0);
  glRectf(0, 0, 1, 1);
  // glFinish() in a comment is no call
  glInt(1);
}
