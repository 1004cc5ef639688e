#pragma once
// A stand-in for the subtree of a spawn node: records the model matrix and the colour each
// copy is drawn with.

#include <array>
#include <vector>

#include "gpu/MatrixStack.h"
#include "mesh/VertexRecorder.h"
#include "scene/ZNode.h"

struct SeenCopy {
  Matrix4 model;
  std::array<float, 4> color;
};

class CopyProbe : public ZNode {
 public:
  explicit CopyProbe(const VertexRecorder& colors) : ZNode(1, 132, ""), colors_(colors) {}
  void evaluate() override {
    const float* c = colors_.currentColor();
    seen.push_back({currentModel(), {c[0], c[1], c[2], c[3]}});
  }
  std::vector<SeenCopy> seen;

 private:
  const VertexRecorder& colors_;
};
