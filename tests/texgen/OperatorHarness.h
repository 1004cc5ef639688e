#pragma once
// GL test helpers: the render context, operator programs built from the shader texts in
// content/shaders, operator nodes with named parameters, and float textures with readback.

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contentc/TextFile.h"
#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"
#include "texgen/ZPPEffect.h"

namespace harness {

inline std::string readShaderText(const std::string& name) {
  std::string text;
  readTextFile(std::string(SILLOW_SOURCE_DIR) + "/content/shaders/" + name + ".glsl", &text);
  return text;
}

// The render context for this process, reset to the frame defaults with a screen of w × h.
inline void resetContext(int screenWidth = 256, int screenHeight = 256) {
  if (!gRenderContext) gRenderContext = new ZRenderContext();
  resetRenderState();
  gRenderContext->viewLeft = 0;
  gRenderContext->viewBottom = 0;
  gRenderContext->viewRight = screenWidth;
  gRenderContext->viewTop = screenHeight;
  glViewport(0, 0, screenWidth, screenHeight);
}

// The linked definition of one operator, built once per process from its shader text.
inline ZCreatePPEffect* operatorDefinition(const std::string& name) {
  struct Built {
    std::string vertexText, fragmentText;
    ZShader vertex{31}, fragment{32};
    ZCreatePPEffect definition;
  };
  static std::map<std::string, std::unique_ptr<Built>> built;
  std::unique_ptr<Built>& b = built[name];
  if (!b) {
    b = std::make_unique<Built>();
    b->vertexText = readShaderText("op_vertex");
    b->fragmentText = readShaderText(name);
    b->vertex.source = b->vertexText.c_str();
    b->fragment.source = b->fragmentText.c_str();
    compileShader(&b->vertex);
    compileShader(&b->fragment);
    linkProgram(b->definition.record, b->vertex.shader, b->fragment.shader);
  }
  return &b->definition;
}

// Index in the record's custom-uniform table of the named uniform, or -1.
inline int parameterIndex(const ProgramRecord& record, const std::string& uniform) {
  for (int i = 0; i < record.uniformCount; ++i)
    if (uniform == record.customUniforms[i].name) return i;
  return -1;
}

struct ParamValue {
  float value[4];
  ParamValue(double f) : value{static_cast<float>(f), 0, 0, 0} {}
  ParamValue(std::initializer_list<float> v) : value{} {
    int i = 0;
    for (float x : v) value[i++] = x;
  }
};
using Params = std::vector<std::pair<std::string, ParamValue>>;

// Sets the node's uniform parameters (the record's custom uniforms from parameter `first`
// on) by uniform name; a name the program does not report fails the test.
inline void setUniformParameters(ZNode* node, const ProgramRecord& record, int first, const Params& params,
                                 const std::string& label) {
  for (const auto& [uniform, v] : params) {
    int index = parameterIndex(record, uniform);
    EXPECT_GE(index, 0) << label << " has no active uniform " << uniform;
    if (index < 0) continue;
    ZParam* p = node->params[first + index];
    p->floatValue = v.value[0];
    p->intValue = static_cast<int>(v.value[0]);
    for (int k = 0; k < 4; ++k) p->vectorValue[k] = v.value[k];
  }
}

// An operator node over the named definition, with its parameters set by uniform name.
inline std::unique_ptr<ZPPEffect> makeOperator(const std::string& name, const Params& params = {}) {
  auto effect = std::make_unique<ZPPEffect>(181);
  effect->record = &operatorDefinition(name)->record;
  rebuildParameters(effect.get(), *effect->record, 0);
  setUniformParameters(effect.get(), *effect->record, 0, params, name);
  return effect;
}

// A node whose output is a fixed texture, standing for any texture producer.
class TextureSource : public ZNode {
 public:
  explicit TextureSource(unsigned int texture) : ZNode(5, 43, "", kOutputTexture) { out.textureName = texture; }
};

// An RGBA32F texture holding w × h texels, rows from the bottom.
inline unsigned int uploadFloatTexture(int w, int h, const std::vector<float>& rgba) {
  GLuint name = 0;
  glGenTextures(1, &name);
  bindTextureSampled(name, 0, kWrapRepeat, kFilterLinear);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, w, h, 0, GL_RGBA, GL_FLOAT, rgba.data());
  return name;
}

inline std::vector<float> readTexture(unsigned int texture) {
  bindTexture(texture, 0);
  glActiveTexture(GL_TEXTURE0);  // a texture already on unit 0 selects no unit
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  std::vector<float> rgba(static_cast<size_t>(w) * h * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
  return rgba;
}

// Runs an operator inside a target of w × h and the colour format; returns its output texels.
inline std::vector<float> runOperator(ZPPEffect& effect, int w, int h, int colorFormat) {
  pushRenderTarget(w, h, 3, colorFormat, 1, renderTargetKey(w, h, 3, colorFormat, 1));
  effect.evaluate();
  popRenderTarget();
  return effect.out.texture ? readTexture(effect.out.textureName) : std::vector<float>();
}

}  // namespace harness
