#pragma once
// Mesh node (135): a plane of columns × rows quads spanning -1 … 1 in x and y at z = 0,
// facing +z, with texture coordinates 0 … 1 (v grows with y).

#include "mesh/ZMeshNode.h"

class ZPlane : public ZMeshNode {
 public:
  ZPlane() : ZMeshNode(1, 135, "ii") {}

  // Applies the material of input 0 first; builds only when there is one.
  void evaluate() override;
  // Row by row, column by column, each quad counter-clockwise from its lower-left corner.
  void emit(MeshEmitter& out) override;
};
