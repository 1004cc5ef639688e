/*
 * Records the calls of one primitive and replays them to GL together. Between begin and end the
 * attribute and vertex methods append tagged records to primitive_, and end hands the whole list
 * to sendPrimitive. Outside a primitive the same methods call GL directly.
 */
#include "mesh/MeshEmitter.h"

#include "platform/GlEntryPoints.h"

namespace {

// Runs inside callGl, so already rounding to nearest: the GL functions are called directly
// (a parenthesised name is not the wrapping macro).
void sendPrimitive(GLenum mode, const GlMeshEmitter::Call* calls, size_t count) {
  (::glBegin)(mode);
  for (size_t i = 0; i < count; ++i) {
    const float* v = calls[i].v;
    // The records stay in call order because each GL vertex takes the colour, normal and texture
    // coordinate current when it is issued.
    switch (calls[i].op) {
      case GlMeshEmitter::kColor: (::glColor4f)(v[0], v[1], v[2], v[3]); break;
      case GlMeshEmitter::kNormal: (::glNormal3f)(v[0], v[1], v[2]); break;
      case GlMeshEmitter::kTexCoord: (::glTexCoord2f)(v[0], v[1]); break;
      case GlMeshEmitter::kVertex: (::glVertex3f)(v[0], v[1], v[2]); break;
    }
  }
  (::glEnd)();
}

}  // namespace

void GlMeshEmitter::begin(MeshPrimitive primitive) {
  open_ = true;
  mode_ = primitive == kMeshQuads ? GL_QUADS : GL_TRIANGLES;
}

void GlMeshEmitter::end() {
  callGlUsingProgram(&sendPrimitive, mode_, primitive_.data(), primitive_.size());
  // Emptied so that the next primitive does not repeat these calls; the vector keeps its capacity
  // for reuse.
  primitive_.clear();
  open_ = false;
}

void GlMeshEmitter::color(float r, float g, float b, float a) {
  if (open_) {
    primitive_.push_back({kColor, {r, g, b, a}});
  } else {
    glColor4f(r, g, b, a);
  }
}

void GlMeshEmitter::normal(float x, float y, float z) {
  if (open_) {
    primitive_.push_back({kNormal, {x, y, z}});
  } else {
    glNormal3f(x, y, z);
  }
}

void GlMeshEmitter::texCoord(float u, float v) {
  if (open_) {
    primitive_.push_back({kTexCoord, {u, v}});
  } else {
    glTexCoord2f(u, v);
  }
}

// A primitive still being recorded is not part of this flush, as it reaches GL only at end.
void GlMeshEmitter::flush() { glFlush(); }

void GlMeshEmitter::vertex(float x, float y, float z) {
  if (open_) {
    primitive_.push_back({kVertex, {x, y, z}});
  } else {
    glVertex3f(x, y, z);
  }
}
