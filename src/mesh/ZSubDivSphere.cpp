/*
 * Builds the sphere as one triangle list and stores no vertices: a corner goes to the emitter when
 * the recursion reaches a leaf. emit sets level before the first subdivide call, because subdivide
 * compares its depth with that member. Corners shared by neighbouring triangles are emitted again
 * for each of them.
 */
#include "mesh/ZSubDivSphere.h"

#include <algorithm>
#include <cmath>

#include "mesh/MeshParameters.h"

namespace {

void emitCorner(MeshEmitter& out, const Vec4& v) {
  out.normal(v.x, v.y, v.z);
  out.vertex(v.x, v.y, v.z);
}

// The halved sum lies inside the sphere: for two octahedron corners at right angles its length is
// about 0.707, and normalizing brings it back to 1.
Vec4 midpointOnSphere(const Vec4& a, const Vec4& b) { return vecNormalize(vecScale(vecAdd(a, b), 0.5f)); }

}  // namespace

void ZSubDivSphere::emit(MeshEmitter& out) {
  level = std::min(paramInt(this, SphereParameters::kLevel), SphereParameters::kMaxLevel);
  const float s = std::sqrt(2.0f) / 2.0f;
  const Vec4 top{0, 1, 0, 0}, bottom{0, -1, 0, 0};
  const Vec4 frontLeft{-s, 0, s, 0}, frontRight{s, 0, s, 0};
  const Vec4 backRight{s, 0, -s, 0}, backLeft{-s, 0, -s, 0};
  out.begin(kMeshTriangles);
  subdivide(out, 0, top, frontLeft, frontRight);
  subdivide(out, 0, top, frontRight, backRight);
  subdivide(out, 0, top, backRight, backLeft);
  subdivide(out, 0, top, backLeft, frontLeft);
  // The equator corners run the other way round than under top, so that these faces too wind
  // counter-clockwise seen from outside.
  subdivide(out, 0, bottom, frontRight, frontLeft);
  subdivide(out, 0, bottom, frontLeft, backLeft);
  subdivide(out, 0, bottom, backLeft, backRight);
  subdivide(out, 0, bottom, backRight, frontRight);
  out.end();
}

void ZSubDivSphere::subdivide(MeshEmitter& out, int depth, const Vec4& a, const Vec4& b, const Vec4& c) {
  // At or past the level: a negative level draws the bare octahedron instead of recursing forever.
  if (depth >= level) {
    emitCorner(out, a);
    emitCorner(out, b);
    emitCorner(out, c);
    return;
  }
  const Vec4 ab = midpointOnSphere(a, b);
  const Vec4 bc = midpointOnSphere(b, c);
  const Vec4 ca = midpointOnSphere(c, a);
  subdivide(out, depth + 1, a, ab, ca);
  subdivide(out, depth + 1, b, bc, ab);
  subdivide(out, depth + 1, c, ca, bc);
  subdivide(out, depth + 1, ab, bc, ca);
}
