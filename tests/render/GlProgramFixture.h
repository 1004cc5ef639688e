#pragma once
// GL test helpers for programs, materials and render state: one full render context per
// process (with its noise textures), shader and program nodes built from source (owned by
// the test's OwnedNodes), and a counter of the GL calls that go through the entry-point table.

#include <gtest/gtest.h>
#include <initializer_list>

#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"
#include "support/GlTestContext.h"
#include "support/OwnedNodes.h"

inline constexpr const char* kPlainVertexShader = R"(
uniform mat4 modelViewProjectionMatrix;
void main() {
  gl_Position = modelViewProjectionMatrix * gl_Vertex;
  gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";

inline ZShader* compiledShader(OwnedNodes& nodes, int type, const char* source) {
  ZShader* shader = nodes.keep(new ZShader(type));
  shader->source = source;
  compileShader(shader);
  return shader;
}

inline void setInputs(ZNode* node, std::initializer_list<ZNode*> inputs) {
  node->inputCount = 0;
  for (ZNode* n : inputs) node->inputs[node->inputCount++] = n;
}

// A linked program node over the plain vertex shader and this fragment source.
inline ZProgramNode* linkedProgram(OwnedNodes& nodes, const char* fragmentSource) {
  ZProgramNode* program = nodes.keep(new ZProgramNode());
  setInputs(program, {compiledShader(nodes, 31, kPlainVertexShader), compiledShader(nodes, 32, fragmentSource)});
  linkProgramNode(program);
  return program;
}

// A node that only carries an output record, standing for a texture producer.
inline ZNode* textureSource(OwnedNodes& nodes, unsigned name) {
  ZNode* node = nodes.keep(new ZNode(5, 43, "e", kOutputTexture));
  node->out.textureName = name;
  return node;
}

inline unsigned newTexture() {
  GLuint name = 0;
  glGenTextures(1, &name);
  return name;
}

inline GLint uniformInt(unsigned program, int location) {
  static auto get = reinterpret_cast<PFNGLGETUNIFORMIVPROC>(platform::glProcAddress("glGetUniformiv"));
  GLint value = -12345;
  get(program, location, &value);
  return value;
}

inline GLfloat uniformFloat(unsigned program, int location) {
  static auto get = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platform::glProcAddress("glGetUniformfv"));
  GLfloat value = -12345.0f;
  get(program, location, &value);
  return value;
}

struct GlCallCounts {
  int useProgram = 0, uniforms = 0, matrices = 0, activeTexture = 0, blendEquation = 0;
  int total() const { return useProgram + uniforms + matrices + activeTexture + blendEquation; }
};

// Counts the calls made through a few entry-point table slots while it lives.
class GlCallCounter {
 public:
  GlCallCounter() {
    saved_ = gGl;
    original_ = &saved_;
    counts_ = GlCallCounts();
    gGl.glUseProgram_ = [](GLuint p) { ++counts_.useProgram; original_->glUseProgram_(p); };
    gGl.glUniform1f_ = [](GLint l, GLfloat v) { ++counts_.uniforms; original_->glUniform1f_(l, v); };
    gGl.glUniform1i_ = [](GLint l, GLint v) { ++counts_.uniforms; original_->glUniform1i_(l, v); };
    gGl.glUniform3fv_ = [](GLint l, GLsizei n, const GLfloat* v) { ++counts_.uniforms; original_->glUniform3fv_(l, n, v); };
    gGl.glUniform4fv_ = [](GLint l, GLsizei n, const GLfloat* v) { ++counts_.uniforms; original_->glUniform4fv_(l, n, v); };
    gGl.glUniformMatrix4fv_ = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
      ++counts_.matrices;
      original_->glUniformMatrix4fv_(l, n, t, v);
    };
    gGl.glActiveTexture_ = [](GLenum u) { ++counts_.activeTexture; original_->glActiveTexture_(u); };
    gGl.glBlendEquation_ = [](GLenum e) { ++counts_.blendEquation; original_->glBlendEquation_(e); };
  }
  ~GlCallCounter() { gGl = saved_; }

  const GlCallCounts& counts() const { return counts_; }
  void clear() { counts_ = GlCallCounts(); }

 private:
  GlEntryPoints saved_;
  static inline const GlEntryPoints* original_ = nullptr;
  static inline GlCallCounts counts_;
};

// Every test starts from a reset render state on the process-wide context; the nodes it
// builds through `nodes` go when it ends.
class GlProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    static ZRenderContext* context = new ZRenderContext();
    gRenderContext = context;
    context->viewLeft = 0;
    context->viewBottom = 0;
    context->viewRight = 256;
    context->viewTop = 256;
    resetRenderState();
  }
  ZRenderContext* rc() const { return gRenderContext; }

  OwnedNodes nodes;
};
