#pragma once
// Outline-font text node (136).

#include "scene/NodeBases.h"

class ZText : public ZEffectNode {
 public:
  ZText() : ZEffectNode(1, 136, "seifief") {}
};
