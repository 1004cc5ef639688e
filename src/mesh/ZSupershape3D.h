#pragma once
// Mesh node (137): a 3D supershape, the spherical product of a latitude and a longitude
// superformula profile, on the latitude-longitude grid with finite-difference normals.

#include "gpu/Matrix.h"
#include "mesh/ZMeshNode.h"

// One superformula profile: r(t) = (|cos(m·t/4) / a|^n2 + |sin(m·t/4) / b|^n3)^(-1/n1).
struct SuperformulaProfile {
  float n1 = 0.0f, n2 = 0.0f, n3 = 0.0f, a = 0.0f, b = 0.0f, m = 0.0f;
  float radius(float t) const;
};

class ZSupershape3D : public ZMeshNode {
 public:
  ZSupershape3D() : ZMeshNode(1, 137, "fffffiffffffifii") { invalidate(0); }

  // Sets dirty and takes the parameters as they are now, each m as whole part + fraction.
  void invalidate(int parameterIndex) override;
  // Quads of rows 1 … rings - 2, then the south and the north cap.
  void emit(MeshEmitter& out) override;

  // The surface point at latitude phi and longitude theta.
  Vec4 surface(float phi, float theta) const;

  SuperformulaProfile latitude, longitude;
  int rings = 0, segments = 0;

 private:
  void emitGridVertex(MeshEmitter& out, int i, int j) const;
};
