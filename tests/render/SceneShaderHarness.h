#pragma once
// GL test helpers for the scene shaders in content/shaders: programs linked from their texts
// through shader and program nodes (the noise library through a function link), materials
// with parameters set by uniform name, and point probes that read back into a float target
// what one program writes for given vertex or varying values.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"
#include "gpu/RenderTarget.h"
#include "render/GlProgramFixture.h"
#include "render/ProgramNodes.h"
#include "render/ZMaterial.h"
#include "scene/StructuralNodes.h"
#include "texgen/OperatorHarness.h"

namespace scenegl {

using Texel = std::array<float, 4>;

// A vertex text and a fragment text linked into a program node; with a library, the vertex
// shader's first include links that library text as the show's scenes do.
class LinkedProgram {
 public:
  LinkedProgram(const std::string& vertexText, const std::string& fragmentText, const std::string& libraryText = "")
      : texts_{vertexText, fragmentText, libraryText} {
    vertex_.source = texts_[0].c_str();
    fragment_.source = texts_[1].c_str();
    if (!libraryText.empty()) {
      library_.source = texts_[2].c_str();
      setInputs(&include_, {&library_});
      vertex_.params[1]->function = &include_;
    }
    compileShader(&vertex_);
    compileShader(&fragment_);
    setInputs(&node, {&vertex_, &fragment_});
    linkProgramNode(&node);
  }

  ZProgramNode node;
  const char* vertexError() const { return vertex_.error; }
  const char* fragmentError() const { return fragment_.error; }

 private:
  std::string texts_[3];
  ZShader vertex_{31}, fragment_{32}, library_{33};
  ZFunction include_;
};

inline std::string sceneShader(const std::string& name) { return harness::readShaderText(name); }

// A scene program from its content files; the noise displacement shader takes the library.
inline std::unique_ptr<LinkedProgram> sceneProgram(const std::string& vertex, const std::string& fragment) {
  const std::string library = vertex == "noise_displacement_vertex" ? sceneShader("simplex_noise4_library") : "";
  return std::make_unique<LinkedProgram>(sceneShader(vertex), sceneShader(fragment), library);
}

// An opaque material without depth test or culling over the program, its uniform parameters
// set by name; `texture` feeds "input0".
inline std::unique_ptr<ZMaterial> materialFor(LinkedProgram& program, const harness::Params& params,
                                              ZNode* texture = nullptr) {
  auto material = std::make_unique<ZMaterial>();
  rebuildParameters(material.get(), program.node.record, 3);
  material->params[0]->intValue = kBlendOpaque;
  material->params[1]->intValue = kDepthOff;
  material->params[2]->intValue = kCullOff;
  harness::setUniformParameters(material.get(), program.node.record, 3, params, "material");
  if (texture)
    setInputs(material.get(), {&program.node, texture});
  else
    setInputs(material.get(), {&program.node});
  return material;
}

// Sets the view and model stacks (projection identity) as a camera and transform would.
inline void setViewAndModel(const Matrix4& view, const Matrix4& model) {
  resetRenderState();
  matrixSelect(kMatrixView);
  matrixMultiply(view);
  matrixSelect(kMatrixModel);
  matrixMultiply(model);
}

// Applies the material inside a w × h float target cleared to transparent black, runs
// draw(), and returns the target's texels, rows from the bottom.
template <typename Draw>
std::vector<Texel> drawIntoTarget(int w, int h, ZMaterial* material, Draw draw) {
  pushRenderTarget(w, h, 3, 1, 1, renderTargetKey(w, h, 3, 1, 1));
  TextureSet* set = takeTextureSet();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  material->evaluate();
  draw();
  popRenderTarget();
  std::vector<float> rgba = harness::readTexture(set->colorTextures[0]);
  std::vector<Texel> texels(static_cast<size_t>(w) * h);
  for (size_t k = 0; k < texels.size(); ++k) texels[k] = {rgba[k * 4], rgba[k * 4 + 1], rgba[k * 4 + 2], rgba[k * 4 + 3]};
  return texels;
}

// Draws one point per probe into an n × 1 float target: draw(k, x) issues point k, whose
// clip-space x is x (at the centre of pixel k). Returns pixel k's colour for each k.
template <typename Draw>
std::vector<Texel> drawPointProbes(int n, ZMaterial* material, Draw draw) {
  return drawIntoTarget(n, 1, material, [&] {
    for (int k = 0; k < n; ++k) draw(k, (k + 0.5f) / n * 2 - 1);
  });
}

struct VertexIn {
  std::array<float, 4> vertex{0, 0, 0, 1};
  std::array<float, 3> normal{0, 0, 1};
  std::array<float, 4> color{1, 1, 1, 1};
  std::array<float, 2> texCoord{0, 0};
};

// Runs the vertex shader of the material's program on each input, the k-th point placed on
// pixel k by a projection that keeps only the w of what it is given (so the vertex shader
// under test must hand on a w of 1); returns what the program's fragment shader wrote.
inline std::vector<Texel> probeVertices(ZMaterial* material, const std::vector<VertexIn>& in) {
  return drawPointProbes(static_cast<int>(in.size()), material, [&](int k, float x) {
    Matrix4 place = {};
    place.m[12] = x;
    place.m[15] = 1;
    matrixSelect(kMatrixProjection);
    matrixLoadIdentity();
    matrixMultiply(place);
    feedMatrixUniforms();
    matrixSelect(kMatrixModel);
    glNormal3fv(in[k].normal.data());
    glColor4fv(in[k].color.data());
    glTexCoord2fv(in[k].texCoord.data());
    glBegin(GL_POINTS);
    glVertex4fv(in[k].vertex.data());
    glEnd();
  });
}

// Fragment shaders that write one varying of the scene vertex shaders, for probeVertices.
inline std::string probeFragment(const std::string& declaration, const std::string& colour) {
  return "#version 120\n" + declaration + "\nvoid main() { gl_FragColor = " + colour + "; }\n";
}
inline const std::string kViewPositionOut = probeFragment("varying vec3 viewPosition;", "vec4(viewPosition, 1.0)");
inline const std::string kViewNormalOut = probeFragment("varying vec3 viewNormal;", "vec4(viewNormal, 1.0)");
inline const std::string kColourOut = probeFragment("", "gl_Color");

struct FragmentIn {
  std::array<float, 3> viewPosition{0, 0, -1};
  std::array<float, 3> viewNormal{0, 0, 1};
  std::array<float, 4> color{1, 1, 1, 1};
  std::array<float, 2> texturePosition{0, 0};
};

// A vertex shader that hands the varyings of a FragmentIn to the fragment shader under test.
inline const std::string kVaryingFeeder = R"(#version 120
varying vec3 viewNormal;
varying vec3 viewPosition;
varying vec2 texturePosition;
void main() {
  gl_Position = vec4(gl_MultiTexCoord0.z, 0.0, 0.0, 1.0);
  viewPosition = gl_Vertex.xyz;
  viewNormal = gl_Normal;
  texturePosition = gl_MultiTexCoord0.xy;
  gl_FrontColor = gl_Color;
}
)";

// Runs the fragment shader of the material's program (linked over kVaryingFeeder) once per
// input, with the view stack as set; returns each output colour.
inline std::vector<Texel> probeFragments(ZMaterial* material, const std::vector<FragmentIn>& in) {
  return drawPointProbes(static_cast<int>(in.size()), material, [&](int k, float x) {
    glNormal3fv(in[k].viewNormal.data());
    glColor4fv(in[k].color.data());
    glTexCoord4f(in[k].texturePosition[0], in[k].texturePosition[1], x, 1);
    glBegin(GL_POINTS);
    glVertex3fv(in[k].viewPosition.data());
    glEnd();
  });
}

}  // namespace scenegl
