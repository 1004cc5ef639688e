#pragma once
// Material node (35): program, blend, depth and cull modes, and the program's uniforms.

#include "scene/ZNode.h"

class ZMaterial : public ZNode {
 public:
  ZMaterial() : ZNode(3, 35, "eee") {}
  unsigned int program = 0;
};
