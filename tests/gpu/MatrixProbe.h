#pragma once
// Test helpers for matrix code: a CPU-only render context with identity stacks, and a
// node that records the matrices it sees when evaluated.

#include <gtest/gtest.h>
#include <vector>

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/ZRenderContext.h"
#include "scene/ZNode.h"
#include "support/OwnedNodes.h"

// Installs a texture-less render context as gRenderContext for the test's lifetime; the
// nodes the test creates through `nodes` go with it.
class MatrixContextTest : public ::testing::Test {
 protected:
  MatrixContextTest() : context(ZRenderContext::NoTextures{}) {
    previous = gRenderContext;
    gRenderContext = &context;
    for (int s = 0; s < 3; ++s) {
      context.depth[s] = 0;
      context.stacks[s][0] = matIdentity();
    }
    context.matrixMode = kMatrixModel;
    context.viewLeft = 0;
    context.viewBottom = 0;
    context.viewRight = 1920;
    context.viewTop = 1080;
  }
  ~MatrixContextTest() override { gRenderContext = previous; }

  ZRenderContext context;
  ZRenderContext* previous;
  OwnedNodes nodes;
};

struct MatrixSnapshot {
  Matrix4 projection, view, model;
  int depth[3];
  int mode;
};

class MatrixProbe : public ZNode {
 public:
  MatrixProbe() : ZNode(1, 130, "") {}
  void evaluate() override {
    MatrixSnapshot s{currentProjection(), currentView(), currentModel(), {}, gRenderContext->matrixMode};
    for (int i = 0; i < 3; ++i) s.depth[i] = gRenderContext->depth[i];
    seen.push_back(s);
  }
  std::vector<MatrixSnapshot> seen;
};

// Appends `child` to the inputs of `parent`.
inline void attach(ZNode* parent, ZNode* child) {
  parent->inputs[parent->inputCount++] = child;
}

// m · (x, y, z, 1) with column-major m.
inline Vec4 applyToPoint(const Matrix4& m, float x, float y, float z) {
  const float p[4] = {x, y, z, 1.0f};
  float r[4];
  for (int row = 0; row < 4; ++row) {
    r[row] = 0.0f;
    for (int k = 0; k < 4; ++k) r[row] += m.m[k * 4 + row] * p[k];
  }
  return {r[0], r[1], r[2], r[3]};
}

inline void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

inline void expectMatrixEq(const Matrix4& actual, const Matrix4& expected) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}
