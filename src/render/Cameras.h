#pragma once
// Camera nodes: perspective camera (40) and look-at camera (50).

#include "scene/NodeBases.h"

class ZCamera : public ZCameraTransformNode {
 public:
  ZCamera() : ZCameraTransformNode(5, 40, "f*f*f*e") {}
};

class ZCameraLookAt : public ZCameraTransformNode {
 public:
  ZCameraLookAt() : ZCameraTransformNode(7, 50, "v*v*v*") {}
};
