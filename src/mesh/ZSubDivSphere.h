#pragma once
// Mesh node (132): a unit sphere from an octahedron whose faces are split in four, level
// times, with the new corners pushed onto the sphere: 8 · 4^level triangles, normal = position.

#include "gpu/Matrix.h"
#include "mesh/ZMeshNode.h"

class ZSubDivSphere : public ZMeshNode {
 public:
  ZSubDivSphere() : ZMeshNode(1, 132, "i") {}
  // Reads the level, then the eight octahedron faces, each subdivided depth first.
  void emit(MeshEmitter& out) override;

  int level = 0;  // level of the current list

 private:
  void subdivide(MeshEmitter& out, int depth, const Vec4& a, const Vec4& b, const Vec4& c);
};
