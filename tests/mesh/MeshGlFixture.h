#pragma once
// GL helpers for mesh tests: a plain white material and the pixels a node lights when
// evaluated over a black 256 × 256 frame with the default render state.

#include <vector>

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "render/GlProgramFixture.h"
#include "render/ProgramNodes.h"
#include "render/ZMaterial.h"

constexpr int kMeshFrame = 256;

// An opaque white material without depth test or culling, owned by `nodes`.
inline ZMaterial* whiteMaterial(OwnedNodes& nodes) {
  ZProgramNode* program = linkedProgram(nodes, "void main() { gl_FragColor = vec4(1.0); }");
  ZMaterial* material = nodes.keep(new ZMaterial());
  rebuildParameters(material, program->record, 3);
  material->params[0]->intValue = kBlendOpaque;
  material->params[1]->intValue = kDepthOff;
  material->params[2]->intValue = kCullOff;
  setInputs(material, {program});
  return material;
}

// Lit pixels of the frame in columns [left, right) after evaluating the node with `base` as
// the model matrix (identity projection and view).
inline int litPixels(ZNode* node, const Matrix4& base, int left = 0, int right = kMeshFrame) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  resetRenderState();
  matrixSelect(kMatrixModel);
  matrixMultiply(base);
  node->evaluate();
  std::vector<unsigned char> rgba(kMeshFrame * kMeshFrame * 4);
  glReadPixels(0, 0, kMeshFrame, kMeshFrame, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int lit = 0;
  for (int y = 0; y < kMeshFrame; ++y)
    for (int x = left; x < right; ++x) lit += rgba[(y * kMeshFrame + x) * 4] > 128;
  resetRenderState();
  return lit;
}
