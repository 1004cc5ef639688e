#include "render/GlShaderBackend.h"

#include "render/ProgramNodes.h"

void GlShaderBackend::compileShader(ZShader* shader) { ::compileShader(shader); }

void GlShaderBackend::linkProgramNode(ZProgramNode* node) { ::linkProgramNode(node); }

void GlShaderBackend::linkEffectDefinition(ZCreatePPEffect* node, ZNode* operatorVertexSource) {
  ::linkEffectDefinition(node, operatorVertexSource);
}
