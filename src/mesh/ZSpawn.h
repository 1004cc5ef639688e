#pragma once
// Mesh node (138): spawned instances.

#include "scene/NodeBases.h"

class ZSpawn : public ZEffectNode {
 public:
  ZSpawn() : ZEffectNode(1, 138, "i*i*f*f*f*f*f*f*f*f*f*") {}
};
