#pragma once
// Render-target node (41 full, 42 operator-chain size), texture selection (43), viewport quad (133).

#include "scene/NodeBases.h"

class ZRenderTargetNode : public ZNode {
 public:
  explicit ZRenderTargetNode(int type)
      : ZNode(5, type, type == 41 ? "eeeee" : "eee", type == 41 ? kOutputTargetSet : kOutputTexture) {}
};

class ZGetTexture : public ZNode {
 public:
  ZGetTexture() : ZNode(5, 43, "e", kOutputTexture) {}
};

class ZFullscreenQuad : public ZEffectNode {
 public:
  ZFullscreenQuad() : ZEffectNode(1, 133, "f*f*f*") {}
};
