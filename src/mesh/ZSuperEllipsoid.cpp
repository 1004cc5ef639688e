/*
 * Computes a superellipsoid from its parametric formula, with the poles on the z axis. invalidate
 * copies the parameters into members, and emit works from those copies. The latitude grid gets a
 * callback that turns a row and a column into a normal and a vertex, plus the two pole points.
 */
#include "mesh/ZSuperEllipsoid.h"

#include <algorithm>
#include <cmath>

#include "mesh/LatitudeGrid.h"
#include "mesh/MeshParameters.h"

namespace {

// sign(t) · |t|^p with sign(0) = 0.
float signedPower(float t, float p) {
  // Matters when p is 0 or negative, where pow would give 1 or infinity: normalE1 is 0 at e1 = 2.
  if (t == 0.0f) return 0.0f;
  // pow gives NaN for a negative base with a fractional exponent, so the sign is put back
  // afterwards: t = -0.25 with p = 0.5 gives -0.5.
  const float magnitude = std::pow(std::fabs(t), p);
  return t < 0.0f ? -magnitude : magnitude;
}

float powCos(float angle, float p) { return signedPower(std::cos(angle), p); }
float powSin(float angle, float p) { return signedPower(std::sin(angle), p); }

}  // namespace

void ZSuperEllipsoid::invalidate(int parameterIndex) {
  ZMeshNode::invalidate(parameterIndex);
  using P = SuperEllipsoidParameters;
  sx = paramFloat(this, P::kRadiusX);
  sy = paramFloat(this, P::kRadiusY);
  sz = paramFloat(this, P::kRadiusZ);
  e1 = paramFloat(this, P::kLatitudeExponent);
  e2 = paramFloat(this, P::kLongitudeExponent);
  rings = std::clamp(paramInt(this, P::kRings), 0, kMaxGridSteps);
  segments = std::clamp(paramInt(this, P::kSegments), 0, kMaxGridSteps);
}

void ZSuperEllipsoid::emitGridVertex(MeshEmitter& out, int i, int j) const {
  const float phi = gridLatitude(i, rings);
  const float theta = gridLongitude(j, segments);
  // The normal takes the exponents 2 - e and divides by the radii. With both exponents 1 and all
  // radii 2 it is the position / 4, so its length is 0.5, not 1.
  const float normalE1 = 2.0f - e1;
  const float normalE2 = 2.0f - e2;
  out.normal(powCos(phi, normalE1) * powCos(theta, normalE2) / sx,
             powCos(phi, normalE1) * powSin(theta, normalE2) / sy, powSin(phi, normalE1) / sz);
  out.vertex(sx * powCos(phi, e1) * powCos(theta, e2), sy * powCos(phi, e1) * powSin(theta, e2),
             sz * powSin(phi, e1));
}

void ZSuperEllipsoid::emit(MeshEmitter& out) {
  const float south[3] = {0.0f, 0.0f, -sz};
  const float north[3] = {0.0f, 0.0f, sz};
  emitLatitudeGrid(out, rings, segments, [this, &out](int i, int j) { emitGridVertex(out, i, j); }, south, north);
}
