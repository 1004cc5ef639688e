#pragma once
// Abstract intermediate bases of the node families; they add nothing to ZNode.

#include "scene/ZNode.h"

class ZStructuralNode : public ZNode {
 public:
  using ZNode::ZNode;
};

class ZEffectNode : public ZNode {
 public:
  using ZNode::ZNode;
};

class ZTransformNode : public ZNode {
 public:
  using ZNode::ZNode;
};

class ZCameraTransformNode : public ZNode {
 public:
  using ZNode::ZNode;
};
