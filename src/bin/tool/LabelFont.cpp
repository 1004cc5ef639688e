/*
 * Draws short text labels into RGB pixels from a built-in table of glyphs. drawLabel fills a black
 * box, looks each character up with glyphOf and paints each '#' of its rows as a white square.
 * labelWidth uses the same advance as the drawing, so a caller can place a label before painting
 * it. No state is kept between calls.
 */
#include "LabelFont.h"


namespace {

// Each row needs five characters, because drawLabel reads columns 0 to 4 without checking the
// length.
struct Glyph {
  char c;
  const char* rows[7];
};

// '#' is ink.
constexpr Glyph kGlyphs[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'/', {"     ", "    #", "   # ", "  #  ", " #   ", "#    ", "     "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'k', {"#    ", "#    ", "#  # ", "# #  ", "##   ", "# #  ", "#  # "}},
    {'o', {"     ", "     ", " ### ", "#   #", "#   #", "#   #", " ### "}},
    {'p', {"     ", "     ", "#### ", "#   #", "#### ", "#    ", "#    "}},
    {'r', {"     ", "     ", "# ## ", "##  #", "#    ", "#    ", "#    "}},
    {'s', {"     ", "     ", " ####", "#    ", " ### ", "    #", "#### "}},
    {'w', {"     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # "}},
    {'z', {"     ", "     ", "#####", "   # ", "  #  ", " #   ", "#####"}},
};

// The match is exact, case included: 'H' has a glyph and 'h' has none, which gives null.
const Glyph* glyphOf(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

constexpr int kAdvance = 6;  // five columns and a gap

}  // namespace

// The added scale is the left margin: "12.5" at scale 2 is 4 * 6 * 2 + 2 = 50 pixels wide.
// Characters without a glyph count as well.
int labelWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * kAdvance * scale + scale; }

void drawLabel(std::vector<uint8_t>& rgb, int width, int height, int x, int y, const std::string& text, int scale) {
  // Clips pixel by pixel, so a label may hang over any edge. The picture must hold width * height
  // * 3 bytes; the cast makes the offset a size_t before it is multiplied.
  auto put = [&](int px, int py, uint8_t value) {
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    uint8_t* p = &rgb[(static_cast<size_t>(py) * width + px) * 3];
    p[0] = p[1] = p[2] = value;
  };
  // Nine rows: the seven of the glyph with one blank row above and one below.
  const int boxWidth = labelWidth(text, scale), boxHeight = 9 * scale;
  for (int by = 0; by < boxHeight; ++by)
    for (int bx = 0; bx < boxWidth; ++bx) put(x + bx, y + by, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* glyph = glyphOf(text[i]);
    // The position comes from i, so a skipped character still takes its full advance.
    if (!glyph) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col) {
        if (glyph->rows[row][col] != '#') continue;
        // At scale 2 and x = 10, column 3 of the second character starts at 10 + 2 + (6 + 3) * 2 =
        // 30 and fills pixels 30 and 31.
        for (int sy = 0; sy < scale; ++sy)
          for (int sx = 0; sx < scale; ++sx)
            put(x + scale + (static_cast<int>(i) * kAdvance + col) * scale + sx, y + (row + 1) * scale + sy, 255);
      }
  }
}
