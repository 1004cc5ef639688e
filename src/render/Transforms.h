#pragma once
// Transform nodes: translate (10 to 13), rotate (14 to 17), scale (18 to 22).

#include "scene/NodeBases.h"

class ZTranslate : public ZTransformNode {
 public:
  explicit ZTranslate(int type) : ZTransformNode(2, type, type == 10 ? "f*f*f*" : "f*") {}
};

class ZRotate : public ZTransformNode {
 public:
  explicit ZRotate(int type) : ZTransformNode(2, type, type == 14 ? "f*f*f*" : "f*") {}
};

class ZScale : public ZTransformNode {
 public:
  explicit ZScale(int type) : ZTransformNode(2, type, type == 19 ? "f*f*f*" : "f*") {}
};
