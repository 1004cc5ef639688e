#pragma once
// Mesh node (130): cube.

#include "scene/NodeBases.h"

class ZDrawCube : public ZEffectNode {
 public:
  ZDrawCube() : ZEffectNode(1, 130, "f*f*f*f*f*f*") {}
};
