#pragma once
// Mesh node (138): draws the subtree of input 0 once per copy, each copy with its own random
// offset, rotation, scale and colour. The generator is seeded again at every evaluation, so
// the copies keep their places from frame to frame while the spreads move them together.

#include "mesh/MeshEmitter.h"
#include "scene/NodeBases.h"

class ZSpawn : public ZEffectNode {
 public:
  ZSpawn() : ZEffectNode(1, 138, "i*i*f*f*f*f*f*f*f*f*f*") {}
  void evaluate() override;

  // The copies, with each copy's colour (alpha k / copies) set through `colors`.
  void drawCopies(MeshEmitter& colors);
};
