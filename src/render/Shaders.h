#pragma once
// Shader, program and effect-definition nodes.

#include "render/ProgramRecord.h"
#include "scene/ZNode.h"

// 31 vertex, 32 fragment (with five function links), 33 plain shader text.
class ZShader : public ZNode {
 public:
  explicit ZShader(int type) : ZNode(3, type, type == 33 ? "x" : "xLLLLL") {}
  const char* source = nullptr;
  unsigned int shader = 0;
};

class ZProgramNode : public ZNode {
 public:
  ZProgramNode() : ZNode(3, 34, "") {}
  ProgramRecord record;
};

// Type 180: an operator definition; parameter 0 is the operator name.
class ZCreatePPEffect : public ZNode {
 public:
  ZCreatePPEffect() : ZNode(4, 180, "s") {}
  ProgramRecord record;
};
