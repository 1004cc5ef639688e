#pragma once
// Material node (35): program, blend, depth and cull modes, and the program's uniforms.
// Input 0 is the program node; inputs 1 to 4 feed "input0" to "input3".

#include "scene/ZNode.h"

class ZMaterial : public ZNode {
 public:
  ZMaterial() : ZNode(3, 35, "eee") {}

  // Evaluates the texture inputs (pinning each while the next one draws), then applies itself.
  void evaluate() override;

  unsigned int program = 0;  // the GL program its parameters were rebuilt for
};

// Makes a material's program, input textures and modes current; nothing when it already is.
void applyMaterial(ZMaterial* material);

// The material a reference resolves to, or null when it resolves to anything else.
ZMaterial* resolveMaterial(ZNode* reference);
