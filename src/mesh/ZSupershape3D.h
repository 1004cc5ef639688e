#pragma once
// Mesh node (137): supershape.

#include "scene/NodeBases.h"

class ZSupershape3D : public ZEffectNode {
 public:
  ZSupershape3D() : ZEffectNode(1, 137, "fffffiffffffifii") {}
};
