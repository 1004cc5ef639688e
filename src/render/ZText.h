#pragma once
// Outline-font text node (136): a line of text as 3D outline glyphs drawn with the material
// of input 0, starting at the current origin and running along +x, about one unit per em.

#include <memory>

#include "render/ZFont.h"
#include "scene/NodeBases.h"

class ZText : public ZEffectNode {
 public:
  // Creates the font (face 0, weight 400, no extrusion, upright, no spacing) with its 256 lists.
  ZText();

  // Rebuilds the font when dirty, applies the material and draws the glyphs one by one,
  // moving the model matrix along each glyph's advance plus the spacing.
  void evaluate() override;
  // invalidate, then rebuild the font: its metrics and the lists of its text's glyphs.
  void precalc() override;
  void invalidate(int parameterIndex) override;
  // Starts making the outlines its parameters ask for on a worker thread (ZFont::prepare),
  // so that the precalculation finds them made.
  void prepareFont();

  std::unique_ptr<ZFont> font;
  bool dirty = true;

 private:
  void takeParameters();
  void rebuildFont();
};
