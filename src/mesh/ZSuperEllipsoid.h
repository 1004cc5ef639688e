#pragma once
// Mesh node (131): superellipsoid.

#include "scene/NodeBases.h"

class ZSuperEllipsoid : public ZEffectNode {
 public:
  ZSuperEllipsoid() : ZEffectNode(1, 131, "fffffii") {}
};
