#pragma once
// Outline font turned into 256 GL display lists, one per byte value.

#include "platform/FontOutlines.h"

// Face names by index; a null entry ends the table.
extern const char* const kFontFaceNames[17];
constexpr int kFontFaceCount = 16;

class ZFont {
 public:
  // Takes a block of 256 fresh list names (0 when there is no GL context).
  ZFont();
  // Deletes the 256 lists when the list base is not 0.
  virtual ~ZFont();

  ZFont(const ZFont&) = delete;
  ZFont& operator=(const ZFont&) = delete;

  // Builds the outlines of the current face, weight, italic flag and extrusion into the
  // list block and fills the glyph metrics.
  void create();

  int face = 0;
  float extrusion = 0.0f;
  int weight = 400;
  bool italic = false;
  float spacing = 0.0f;
  platform::GlyphMetrics glyphMetrics[256];
  unsigned listBase = 0;
};
