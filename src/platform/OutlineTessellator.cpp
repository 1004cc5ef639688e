/*
 * Feeds polygon outlines to the GLU tessellator and collects what it hands back through callbacks.
 * tessellateContours sets up a new tessellator and a Tessellation on its own stack, whose address
 * goes in as the polygon data and comes back to the vertex, combine and error callbacks as their
 * user pointer. Vertices travel as pointers until the polygon is finished, and only then become
 * Point2 values.
 */
#include "platform/OutlineTessellator.h"

#include <array>
#include <deque>

#include "platform/GlEntryPoints.h"

namespace platform {

namespace {

using Vertex = std::array<GLdouble, 3>;

struct Tessellation {
  // A vector would move its elements as it grows and leave the pointers in triangles, and those
  // GLU holds, dangling.
  std::deque<Vertex> vertices;  // input and intersection points; addresses stay valid
  std::vector<const Vertex*> triangles;
  bool failed = false;
};

void GLAPIENTRY onBegin(GLenum, void*) {}

// Registering an edge-flag callback makes the tessellator emit separate triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY onVertex(void* vertex, void* user) {
  static_cast<Tessellation*>(user)->triangles.push_back(static_cast<const Vertex*>(vertex));
}

// GLU calls this where edges cross or points merge and it needs a vertex that the input lacks. The
// one returned in *out later reaches onVertex like an input point.
void GLAPIENTRY onCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* user) {
  Tessellation& t = *static_cast<Tessellation*>(user);
  t.vertices.push_back({coords[0], coords[1], coords[2]});
  *out = &t.vertices.back();
}

void GLAPIENTRY onError(GLenum, void* user) { static_cast<Tessellation*>(user)->failed = true; }

template <typename F>
_GLUfuncptr callback(F* f) {
  return reinterpret_cast<_GLUfuncptr>(f);
}

}  // namespace

std::vector<Point2> tessellateContours(const std::vector<Contour>& contours, FillRule rule) {
  Tessellation t;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return {};
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, callback(onBegin));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, callback(onEdgeFlag));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, callback(onVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, callback(onCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, callback(onError));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                  rule == FillRule::EvenOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
  // Giving the normal spares GLU from fitting a plane to the points, and fixes which side the
  // triangles' winding is seen from.
  gluTessNormal(tess, 0.0, 0.0, 1.0);

  gluTessBeginPolygon(tess, &t);
  for (const Contour& contour : contours) {
    gluTessBeginContour(tess);
    for (const Point2& p : contour) {
      t.vertices.push_back({p.x, p.y, 0.0});
      gluTessVertex(tess, t.vertices.back().data(), &t.vertices.back());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);

  // After an error the triangles gathered so far are dropped, so the caller gets the whole area or
  // nothing.
  if (t.failed || t.triangles.size() % 3 != 0) return {};
  // Converted here, out of the GLU calls, so under the caller's rounding (callGl rounds to
  // nearest inside them).
  std::vector<Point2> triangles;
  triangles.reserve(t.triangles.size());
  for (const Vertex* v : t.triangles) triangles.push_back({static_cast<float>((*v)[0]), static_cast<float>((*v)[1])});
  return triangles;
}

}  // namespace platform
