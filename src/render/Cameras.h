#pragma once
// Camera nodes: perspective camera (40) and look-at camera (50).

#include "scene/NodeBases.h"

// Parameters: field of view in degrees, near, far, clear (0 colour and depth, 1 colour,
// 2 depth, 3 nothing). Pushes a fresh projection, view and model for its inputs.
class ZCamera : public ZCameraTransformNode {
 public:
  ZCamera() : ZCameraTransformNode(5, 40, "f*f*f*e") {}
  void evaluate() override;
};

// Parameters: eye, target, up. Replaces the view matrix for its inputs.
class ZCameraLookAt : public ZCameraTransformNode {
 public:
  ZCameraLookAt() : ZCameraTransformNode(7, 50, "v*v*v*") {}
  void evaluate() override;
};
