#pragma once
// Outline fonts: a face found by name, its glyphs for the byte values 0..255 (read as
// Windows-1252 characters) as filled polygons in em units, and their display lists.

#include <string>
#include <vector>

namespace platform {

// Per-glyph metrics in em units.
struct GlyphMetrics {
  float blackBoxX = 0.0f;     // width of the glyph's bounding box
  float blackBoxY = 0.0f;     // height of the glyph's bounding box
  float glyphOriginX = 0.0f;  // upper-left corner of the box relative to the character origin
  float glyphOriginY = 0.0f;
  float cellIncX = 0.0f;      // move from this character origin to the next one
  float cellIncY = 0.0f;
};

struct Point2 {
  float x = 0.0f;
  float y = 0.0f;
};

// One closed polygon; the filled area lies on its left side.
using Contour = std::vector<Point2>;

// One character's geometry in em units in the z = 0 plane.
struct GlyphShape {
  std::vector<Contour> contours;
  std::vector<Point2> triangles;  // the filled area, three points per triangle, counter-clockwise
  GlyphMetrics metrics;
};

struct OutlineFont {
  std::string family;  // family of the face actually used
  bool faceFound = false;
  std::vector<GlyphShape> glyphs;  // 256 entries, by byte value
};

// Finds the face (or a metric-compatible clone) and builds the 256 glyph shapes. A face
// that cannot be found is replaced by the default face, with one warning per face name on
// stderr. An empty or null name selects the default face silently. False only when no
// face at all can be loaded.
bool loadOutlineFont(const char* faceName, int weight, bool italic, OutlineFont* font);

// The font's shapes as loadOutlineFont gives them (every glyph empty when no face can be
// loaded), loaded once per face, weight, italic flag and rounding mode of the calling thread
// (the shapes depend on it) and kept for the run.
const OutlineFont& outlineFont(const char* faceName, int weight, bool italic);

// Starts loading outlineFont(faceName, weight, italic) on a worker thread, under the calling
// thread's rounding mode, so that a later call under the same mode finds it loaded. Does
// nothing when it is loaded or being loaded.
void prepareOutlineFont(const char* faceName, int weight, bool italic);

// Compiles a glyph into a display list: the front faces at z = 0, side walls and a back face
// at z = -extrusion when the extrusion is above 0, then a translation by the glyph's cell
// increment.
void compileGlyph(unsigned list, const GlyphShape& shape, float extrusion);

}  // namespace platform
