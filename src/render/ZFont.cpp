/*
 * Holds a font as 256 display lists, one for each byte value, and compiles a glyph when a text
 * first needs it. create picks the outlines, copies their metrics and marks the lists as not
 * built; buildGlyphs then fills in what a given text lacks. Until create has run, buildGlyphs does
 * nothing.
 */
#include "render/ZFont.h"

#include <cfenv>

#include "base/RoundingMode.h"
#include "platform/GlEntryPoints.h"

const char* const kFontFaceNames[17] = {
    "Andalus", "Arial", "Arial Black", "Courier New", "Georgia", "Impact",
    "Lucida Console", "Microsoft Sans Serif", "Palatino Linotype", "Symbol", "Tahoma",
    "Times New Roman", "Trebuchet MS", "Verdana", "Webdings", "Windings", nullptr,
};

ZFont::ZFont() : listBase(glGenLists(256)) {}

ZFont::~ZFont() {
  // glGenLists returns 0 on failure, and then there is nothing to delete.
  if (listBase != 0) glDeleteLists(listBase, 256);
}

namespace {

// Indices past the table read as its terminating null entry: the default face.
const char* faceName(int face) { return face >= 0 && face < kFontFaceCount ? kFontFaceNames[face] : nullptr; }

}  // namespace

void ZFont::create() {
  shapes_ = &platform::outlineFont(faceName(face), weight, italic);
  // Glyphs are compiled later, perhaps under another rounding mode, so the present one is kept for
  // buildGlyphs.
  rounding_ = std::fegetround();
  built_.reset();
  for (int c = 0; c < 256; ++c) glyphMetrics[c] = shapes_->glyphs[c].metrics;
}

void ZFont::buildGlyphs(const char* text) {
  if (!shapes_ || listBase == 0) return;
  ScopedRounding rounding(rounding_);
  for (const char* p = text; *p != '\0'; ++p) {
    // Without the cast, byte 0xE9 would be -23 where char is signed, and index before the arrays.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (built_[c]) continue;
    // Uses the extrusion of this moment; a later change does not reach a built glyph until create
    // resets the flags.
    platform::compileGlyph(listBase + c, shapes_->glyphs[c], extrusion);
    built_[c] = true;
  }
}

void ZFont::prepare(int face, int weight, bool italic) { platform::prepareOutlineFont(faceName(face), weight, italic); }
