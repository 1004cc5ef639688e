#pragma once
// Mesh node (131): a superellipsoid with radii sx, sy, sz and exponents e1 (latitude) and
// e2 (longitude) on a grid of rings × segments, closed by triangle fans at the poles.

#include "mesh/ZMeshNode.h"

class ZSuperEllipsoid : public ZMeshNode {
 public:
  ZSuperEllipsoid() : ZMeshNode(1, 131, "fffffii") { invalidate(0); }

  // Sets dirty and takes the parameters as they are now; the build uses these copies.
  void invalidate(int parameterIndex) override;
  // Quads of rows 1 … rings - 2, then the south and the north cap.
  void emit(MeshEmitter& out) override;

  float sx = 0.0f, sy = 0.0f, sz = 0.0f;
  float e1 = 0.0f, e2 = 0.0f;
  int rings = 0, segments = 0;

 private:
  void emitGridVertex(MeshEmitter& out, int i, int j) const;
};
