#pragma once
// Outline font turned into 256 GL display lists, one per byte value, each built when first needed.

#include <bitset>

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

  // Fills the glyph metrics of the current face, weight and italic flag and makes the
  // font's lists ready to build: each byte's list (with the current extrusion, under the
  // rounding mode of this call) is built by the first buildGlyphs that needs it, since a
  // text draws a few of the 256 glyphs and a list takes long to compile.
  void create();
  // Builds the lists of the bytes of text, up to its terminating zero, not built since the
  // last create.
  void buildGlyphs(const char* text);

  // Starts making the outlines of a face, weight and italic flag on a worker thread, under
  // this thread's rounding mode, for a create() to come under the same mode.
  static void prepare(int face, int weight, bool italic);

  static constexpr int kDefaultWeight = 400;

  int face = 0;
  float extrusion = 0.0f;
  int weight = kDefaultWeight;
  bool italic = false;
  float spacing = 0.0f;
  platform::GlyphMetrics glyphMetrics[256];
  unsigned listBase = 0;

 private:
  const platform::OutlineFont* shapes_ = nullptr;  // those of the last create
  int rounding_ = 0;                               // the rounding mode of the last create
  std::bitset<256> built_;
};
