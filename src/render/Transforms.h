#pragma once
// Transform nodes: translate (10 to 13), rotate (14 to 17), scale (18 to 22).
// Each multiplies its matrix onto the model stack for the duration of its inputs.

#include "gpu/ZRenderContext.h"
#include "scene/NodeBases.h"

// 10: x, y, z; 11: x; 12: y; 13: z.
class ZTranslate : public ZTransformNode {
 public:
  explicit ZTranslate(int type) : ZTransformNode(2, type, type == 10 ? "f*f*f*" : "f*") {}
  void evaluate() override;
  Matrix4 matrix();
};

// Angles in degrees. 14: X(x) × Y(y) × Z(z), so vertices turn about Z first; 15 X; 16 Y; 17 Z.
class ZRotate : public ZTransformNode {
 public:
  explicit ZRotate(int type) : ZTransformNode(2, type, type == 14 ? "f*f*f*" : "f*") {}
  void evaluate() override;
  Matrix4 matrix();
};

// 18: uniform s; 19: x, y, z; 20: x; 21: y; 22: z.
class ZScale : public ZTransformNode {
 public:
  explicit ZScale(int type) : ZTransformNode(2, type, type == 19 ? "f*f*f*" : "f*") {}
  void evaluate() override;
  Matrix4 matrix();
};
