#pragma once
// Mesh node (132): subdivided sphere.

#include "scene/NodeBases.h"

class ZSubDivSphere : public ZEffectNode {
 public:
  ZSubDivSphere() : ZEffectNode(1, 132, "i") {}
};
