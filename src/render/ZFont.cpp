#include "render/ZFont.h"

#include "platform/GlEntryPoints.h"

const char* const kFontFaceNames[17] = {
    "Andalus", "Arial", "Arial Black", "Courier New", "Georgia", "Impact",
    "Lucida Console", "Microsoft Sans Serif", "Palatino Linotype", "Symbol", "Tahoma",
    "Times New Roman", "Trebuchet MS", "Verdana", "Webdings", "Windings", nullptr,
};

ZFont::ZFont() : listBase(glGenLists(256)) {}

ZFont::~ZFont() {
  if (listBase != 0) glDeleteLists(listBase, 256);
}

void ZFont::create() {
  // Indices past the table read as its terminating null entry: the default face.
  const char* name = face >= 0 && face < kFontFaceCount ? kFontFaceNames[face] : nullptr;
  platform::buildOutlineFont(name, weight, italic, extrusion, listBase, glyphMetrics);
}
