/*
 * Copies the node's parameters into its font, builds the lists its text needs and draws the string
 * one byte at a time. invalidate only sets a flag, so the rebuild waits for the next evaluate,
 * while precalc does it at once. Without a material on input 0 nothing is drawn.
 */
#include "render/ZText.h"

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"
#include "platform/GlEntryPoints.h"
#include "render/ZMaterial.h"

ZText::ZText() : ZEffectNode(1, 136, "seifief"), font(std::make_unique<ZFont>()) {}

void ZText::invalidate(int /*parameterIndex*/) { dirty = true; }

void ZText::precalc() {
  invalidate(0);
  rebuildFont();
}

void ZText::prepareFont() {
  takeParameters();
  ZFont::prepare(font->face, font->weight, font->italic);
}

void ZText::takeParameters() {
  font->face = paramInt(this, 1);
  font->extrusion = paramFloat(this, 3);
  font->weight = paramInt(this, 4);
  font->italic = paramInt(this, 5) != 0;
  font->spacing = paramFloat(this, 6);
}

void ZText::rebuildFont() {
  takeParameters();
  font->create();
  // Must follow create, which makes the lists of the previous settings stale.
  font->buildGlyphs(params[0]->text);
  dirty = false;
}

void ZText::evaluate() {
  if (dirty) rebuildFont();
  ZMaterial* material = resolveMaterial(input(0));
  if (!material) return;
  material->evaluate();

  matrixSelect(kMatrixModel);
  matrixPush();
  // Bytes select lists and metrics as unsigned values 0 … 255, the font's 256 glyphs.
  for (const char* p = params[0]->text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    glCallList(font->listBase + c);
    const platform::GlyphMetrics& glyph = font->glyphMetrics[c];
    // The steps add up in the model matrix: with cellIncX 0.5 and spacing 0.1, the third glyph
    // starts at x = 1.2.
    matrixMultiply(matTranslation(glyph.cellIncX + font->spacing, -glyph.cellIncY, 0.0f));
    feedMatrixUniforms();
  }
  matrixSelect(kMatrixModel);
  matrixPop();
}
