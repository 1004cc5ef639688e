/*
 * Evaluates a surface made of two radius profiles, one over latitude and one over longitude.
 * invalidate reads both profiles and the grid size into members, and emit uses those. Grid
 * vertices and pole points both come from surface, and each normal from two more surface points
 * close by.
 */
#include "mesh/ZSupershape3D.h"

#include <algorithm>
#include <cmath>

#include "mesh/LatitudeGrid.h"
#include "mesh/MeshParameters.h"

namespace {

// Step of the finite differences that give the normals.
constexpr float kNormalStep = 0.001f;

// Reads seven consecutive parameters starting at first, so both profiles must keep the same order:
// n1, n2, n3, a, b, whole part of m, fraction of m.
SuperformulaProfile readProfile(ZNode* node, int first) {
  SuperformulaProfile p;
  p.n1 = paramFloat(node, first);
  p.n2 = paramFloat(node, first + 1);
  p.n3 = paramFloat(node, first + 2);
  p.a = paramFloat(node, first + 3);
  p.b = paramFloat(node, first + 4);
  const int whole = paramInt(node, first + 5);
  p.m = static_cast<float>(whole) + paramFloat(node, first + 6);
  return p;
}

}  // namespace

float SuperformulaProfile::radius(float t) const {
  const float angle = m * t / 4.0f;
  // The absolute value keeps pow from giving NaN for fractional exponents. With a = b = 1 and n1 =
  // n2 = n3 = 2 the sum is cos² + sin² = 1, so the radius is 1 for every m.
  const float c = std::pow(std::fabs(std::cos(angle) / a), n2);
  const float s = std::pow(std::fabs(std::sin(angle) / b), n3);
  return std::pow(c + s, -1.0f / n1);
}

void ZSupershape3D::invalidate(int parameterIndex) {
  ZMeshNode::invalidate(parameterIndex);
  using P = SupershapeParameters;
  latitude = readProfile(this, P::kLatitude);
  longitude = readProfile(this, P::kLongitude);
  rings = std::clamp(paramInt(this, P::kRings), 0, kMaxGridSteps);
  segments = std::clamp(paramInt(this, P::kSegments), 0, kMaxGridSteps);
}

Vec4 ZSupershape3D::surface(float phi, float theta) const {
  const float r1 = latitude.radius(phi);
  const float r2 = longitude.radius(theta);
  return {r1 * std::cos(phi) * r2 * std::cos(theta), r1 * std::cos(phi) * r2 * std::sin(theta), r1 * std::sin(phi),
          0.0f};
}

void ZSupershape3D::emitGridVertex(MeshEmitter& out, int i, int j) const {
  const float phi = gridLatitude(i, rings);
  const float theta = gridLongitude(j, segments);
  const Vec4 q = surface(phi, theta);
  const Vec4 alongPhi = vecSub(surface(phi + kNormalStep, theta), q);
  const Vec4 alongTheta = vecSub(surface(phi, theta + kNormalStep), q);
  // The order of the factors makes the normal point outward: on a unit sphere at phi = theta = 0,
  // alongTheta is +y and alongPhi +z, and their product is +x. The differences are not divided by
  // the step, so n is far shorter than 1.
  const Vec4 n = vecCross(alongTheta, alongPhi);
  out.normal(n.x, n.y, n.z);
  out.vertex(q.x, q.y, q.z);
}

void ZSupershape3D::emit(MeshEmitter& out) {
  // The pole heights depend on the latitude profile, so they are evaluated, not assumed. Where
  // cos(phi) is 0 theta drops out, so column 0 can stand for the whole row.
  const Vec4 s = surface(gridLatitude(0, rings), gridLongitude(0, segments));
  const Vec4 n = surface(gridLatitude(rings, rings), gridLongitude(0, segments));
  const float south[3] = {s.x, s.y, s.z};
  const float north[3] = {n.x, n.y, n.z};
  emitLatitudeGrid(out, rings, segments, [this, &out](int i, int j) { emitGridVertex(out, i, j); }, south, north);
}
