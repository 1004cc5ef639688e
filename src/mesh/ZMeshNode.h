#pragma once
// Base of the meshes compiled into a display list: built at precalc, rebuilt on the next
// evaluation after an invalidate, and drawn with the material of input 0.

#include "mesh/MeshEmitter.h"
#include "scene/NodeBases.h"

class ZMeshNode : public ZEffectNode {
 public:
  using ZEffectNode::ZEffectNode;

  // Builds when dirty, then draws the list after the material of input 0 (nothing without one).
  void evaluate() override;
  // invalidate, then build.
  void precalc() override;
  void invalidate(int parameterIndex) override;

  // The mesh's geometry, in the order it is drawn.
  virtual void emit(MeshEmitter& out) = 0;
  // Compiles emit into a fresh display list, deleting the previous one, and clears dirty.
  void build();

  int list = -1;  // GL list name, -1 until built
  bool dirty = true;
};
