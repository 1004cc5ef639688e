#pragma once
// Texture-operator node (181 to 255): draws a full-viewport quad with an operator program.

#include "render/ProgramRecord.h"
#include "scene/ZNode.h"

class ZPPEffect : public ZNode {
 public:
  explicit ZPPEffect(int type) : ZNode(4, type, "", kOutputTexture) {}
  ProgramRecord* record = nullptr;
  unsigned int rebuiltForProgram = 0;
};
