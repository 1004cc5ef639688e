#pragma once
// Mesh node (135): plane.

#include "scene/NodeBases.h"

class ZPlane : public ZEffectNode {
 public:
  ZPlane() : ZEffectNode(1, 135, "ii") {}
};
