#pragma once
// Mesh node (130): a cube with corners at ±1, one colour per face, drawn in immediate mode
// at translation(x, y, z) × Rx × Ry × Rz (angles in degrees) with the material of input 0.

#include "mesh/MeshEmitter.h"
#include "scene/NodeBases.h"

class ZDrawCube : public ZEffectNode {
 public:
  ZDrawCube() : ZEffectNode(1, 130, "f*f*f*f*f*f*") {}
  void evaluate() override;

  // The six faces +x, -x, +y, -y, +z, -z, each counter-clockwise seen from outside.
  static void emitFaces(MeshEmitter& out);
};
