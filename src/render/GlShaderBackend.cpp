/*
 * Forwards the loader's compile and link requests to the free functions of the same names. Without
 * a message sink the call passes no log pointer, so their default reporting applies. With one, the
 * log is collected in a local string and handed over after the call if the node's error is set.
 */
#include "render/GlShaderBackend.h"

#include <string>

#include "render/LoadMessages.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"

void GlShaderBackend::compileShader(ZShader* shader) {
  if (!messages) return ::compileShader(shader);
  std::string log;
  ::compileShader(shader, &log);
  // The log's text lives only until this function returns, so a sink that keeps it must copy it.
  if (shader->error) messages->shaderLog(*shader, log.c_str());
}

void GlShaderBackend::linkProgramNode(ZProgramNode* node) {
  if (!messages) return ::linkProgramNode(node);
  std::string log;
  ::linkProgramNode(node, &log);
  if (node->record.error) messages->linkLog(*node, log.c_str());
}

void GlShaderBackend::linkEffectDefinition(ZCreatePPEffect* node, ZNode* operatorVertexSource) {
  if (!messages) return ::linkEffectDefinition(node, operatorVertexSource);
  std::string log;
  ::linkEffectDefinition(node, operatorVertexSource, &log);
  if (node->record.error) messages->linkLog(*node, log.c_str());
}
