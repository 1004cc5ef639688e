#pragma once
// The scene loader's GPU side on a real GL context.

#include "render/ShaderBackend.h"

class GlShaderBackend : public ShaderBackend {
 public:
  explicit GlShaderBackend(LoadMessages* sink = nullptr) { messages = sink; }
  void compileShader(ZShader* shader) override;
  void linkProgramNode(ZProgramNode* node) override;
  void linkEffectDefinition(ZCreatePPEffect* node, ZNode* operatorVertexSource) override;
};
