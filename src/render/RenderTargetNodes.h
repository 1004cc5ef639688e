#pragma once
// Render-target node (41 full, 42 operator-chain size), texture selection (43), viewport quad (133).

#include "scene/NodeBases.h"

// 41: draws its inputs into a taken set of width, height, depth format, colour format and
// colour count (output kind 1). 42: gives input 0, a texture-operator chain, a target of
// width, height and colour format to draw into (output kind 2). Sizes are size codes.
class ZRenderTargetNode : public ZNode {
 public:
  explicit ZRenderTargetNode(int type)
      : ZNode(5, type, type == 41 ? "eeeee" : "eee", type == 41 ? kOutputTargetSet : kOutputTexture) {}
  void evaluate() override;
  // Evaluates and shows the first colour texture over the viewport.
  void render() override;
};

// Picks one texture of its input's set: parameter 0 is 0 for depth, 1 to 4 for colour 0 to 3.
class ZGetTexture : public ZNode {
 public:
  ZGetTexture() : ZNode(5, 43, "e", kOutputTexture) {}
  void evaluate() override;
  void render() override;
};

// Draws a quad that fills a perspective view of field of view (0), aspect (1) at distance (2),
// with the material of input 0.
class ZFullscreenQuad : public ZEffectNode {
 public:
  ZFullscreenQuad() : ZEffectNode(1, 133, "f*f*f*") {}
  void evaluate() override;
};
