#pragma once
// The scene loader's GPU side on a real GL context.

#include "render/ShaderBackend.h"

class GlShaderBackend : public ShaderBackend {
 public:
  void compileShader(ZShader* shader) override;
  void linkProgramNode(ZProgramNode* node) override;
  void linkEffectDefinition(ZCreatePPEffect* node, ZNode* operatorVertexSource) override;
};
