#pragma once
// Shader, program and effect-definition nodes.

#include "gpu/ProgramRecord.h"
#include "scene/ZNode.h"

// 31 vertex, 32 fragment (parameters 1 to 5 link library texts), 33 library text.
class ZShader : public ZNode {
 public:
  static constexpr int kLibraryType = 33;
  static constexpr int kLibraryLinks = 5;

  explicit ZShader(int type);

  unsigned int shader = 0;
  unsigned int glType = 0;  // GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, or 0 for a library text
  const char* source = nullptr;
  const char* error = nullptr;  // "Compile error." after a failed compilation
};

// Type 34: input 0 is its vertex shader, input 1 its fragment shader.
class ZProgramNode : public ZNode {
 public:
  ZProgramNode() : ZNode(3, 34, "") {}
  ProgramRecord record;
};

// Type 180: an operator definition; parameter 0 is the operator name, input 0 its
// fragment shader; the vertex shader is the scene's operator vertex shader.
class ZCreatePPEffect : public ZNode {
 public:
  ZCreatePPEffect() : ZNode(4, 180, "s") {}
  ProgramRecord record;
};
