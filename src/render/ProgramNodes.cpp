/*
 * Connects scene nodes to GL programs. At load, shader nodes are compiled together with their
 * library texts, and the resulting shader names are then linked into the ProgramRecord of a
 * program node or operator definition. At draw time useProgramRecord makes that record current and
 * uploads its uniforms from the node's parameters, while bindInputTextures fills the texture
 * units. Parameters match uniforms by position, in the order that rebuildParameters lays out.
 */
#include "render/ProgramNodes.h"

#include <vector>

#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "render/Shaders.h"
#include "scene/NodeTypes.h"

namespace {

// The library text that a shader's function-link parameter reaches, or null.
const char* librarySource(ZParam* link) {
  if (!link || !link->function) return nullptr;
  ZNode* library = resolve(link->function->input(0));
  if (!library || library->typeId != ZShader::kLibraryType) return nullptr;
  const char* source = static_cast<ZShader*>(library)->source;
  // A library without text still counts as reached and gives an empty string; null means that the
  // link leads to no library.
  return source ? source : "";
}

// The GL shader of a resolved shader node, or 0 when the node is not a shader.
unsigned shaderOf(ZNode* node, int requiredType = 0) {
  // The range test relies on the shader type numbers being consecutive, 31 to 33; it must pass
  // before the cast to ZShader.
  if (!node || node->typeId < kVertexShader || node->typeId > kShaderLibrary) return 0;
  if (requiredType && node->typeId != requiredType) return 0;
  return static_cast<ZShader*>(node)->shader;
}

}  // namespace

std::vector<const char*> shaderTexts(const ZShader* node) {
  std::vector<const char*> sources{node->source ? node->source : ""};
  // Links start at parameter 1 because parameter 0 is not a link. Links that reach no library are
  // left out, so the list has one to six texts.
  for (int i = 1; i <= ZShader::kLibraryLinks && i < node->paramCount; ++i)
    if (const char* text = librarySource(node->params[i])) sources.push_back(text);
  return sources;
}

void compileShader(ZShader* node, std::string* log) {
  // Cleared first, so that a successful recompilation does not keep an old error.
  node->error = nullptr;
  if (node->typeId == ZShader::kLibraryType) return;
  if (!compileShaderTexts(node->shader, node->glType, shaderTexts(node), log)) node->error = "Compile error.";
}

void linkProgramNode(ZProgramNode* node, std::string* log) {
  // An input that is missing or not a shader is passed on as 0.
  linkProgram(node->record, shaderOf(resolve(node->input(0))), shaderOf(resolve(node->input(1))), log);
}

void linkEffectDefinition(ZCreatePPEffect* node, ZNode* vertexSource, std::string* log) {
  ZNode* vertex = vertexSource ? resolve(vertexSource->input(0)) : nullptr;
  ZNode* fragment = resolve(node->input(0));
  // Leaves the record as it was when either shader is missing or of the wrong type.
  if (!vertex || vertex->typeId != kVertexShader || !fragment || fragment->typeId != kFragmentShader) return;
  unsigned vs = shaderOf(vertex), fs = shaderOf(fragment);
  // The record already holds this pair, so linking again is skipped.
  if (vs == node->record.vertexShader && fs == node->record.fragmentShader) return;
  linkProgram(node->record, vs, fs, log);
}

void useProgramRecord(ProgramRecord* record, ZNode* node, int first) {
  makeProgramCurrent(record);
  for (int i = 0; i < record->uniformCount; ++i) {
    const UniformEntry& u = record->customUniforms[i];
    // Uniform i reads parameter first + i: with first 2, uniform 1 reads parameter 3. A missing or
    // empty slot uploads nothing, but still uses up its position so that later uniforms stay
    // aligned.
    int p = first + i;
    if (p >= node->paramCount || !node->params[p]) continue;
    switch (u.kind) {
      case kUniformFloat: glUniform1f(u.location, paramFloat(node, p)); break;
      case kUniformInt: glUniform1i(u.location, paramInt(node, p)); break;
      case kUniformVec3:
      case kUniformColor: {
        float v[4];
        paramVector(node, p, v);
        // Both kinds are read as four floats; a vec3 upload takes the first three.
        if (u.kind == kUniformVec3)
          glUniform3fv(u.location, 1, v);
        else
          glUniform4fv(u.location, 1, v);
        break;
      }
    }
  }
  feedBuiltinUniforms(record);
}

void bindInputTextures(ProgramRecord* record, ZNode* node, int firstLink) {
  // Inputs follow the noise textures: if those take units 0 and 1, inputs 0 to 3 get units 2 to 5.
  int unit = bindNoiseTextures(record);
  for (int i = 0; i < 4 && unit < ZRenderContext::kTextureUnits; ++i, ++unit) {
    // The program has no sampler for this input. Its unit is disabled but still counted, so the
    // later inputs keep their units.
    if (record->inputLocations[i] == -1) {
      disableTextureUnit(unit);
      continue;
    }
    ZNode* input = resolve(node->input(firstLink + i));
    const bool active = input && input->out.kind == kOutputTexture;
    // Called for an inactive input too, with texture 0, so that its active flag is set to false.
    bindProgramInput(record, i, unit, active, active ? input->out.textureName : 0);
  }
}
