#pragma once
// Texture-operator node (181 to 255): draws a full-viewport quad with an operator program.

#include "gpu/ProgramRecord.h"
#include "scene/ZNode.h"

class ZPPEffect : public ZNode {
 public:
  explicit ZPPEffect(int type) : ZNode(4, type, "", kOutputTexture) {}

  // Draws the operator into a fresh set of the current render target; input i feeds "input<i>".
  // Inputs are pinned while the operator reads them. Needs a render target to be current.
  void evaluate() override;
  // Runs the operator in a screen-sized target and shows its output over a checkerboard.
  void render() override;
  // Draws the operator straight onto the screen, its inputs drawn as inside a screen-sized
  // target; no output texture.
  bool drawOnScreen() override;

  // The program of the operator definition (type 180) this node runs, set by the loader.
  ProgramRecord* record = nullptr;
  unsigned int rebuiltForProgram = 0;
};
