/*
 * Checks a font's display lists by running them in a real GL context and observing the effects:
 * the movement of the model-view matrix, the feedback count and the pixels drawn. A font takes its
 * block of list names when constructed, so the context must exist before it. After that create()
 * fills the glyph metrics, and buildGlyphs() compiles the lists of the characters in a text, each
 * at listBase plus the character code. Other tests set listBase to 0 to show that a font without a
 * block leaves foreign lists alone.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/GlEntryPoints.h"
#include "render/ZFont.h"
#include "support/GlTestContext.h"
#include "support/PlainDrawing.h"

namespace {

constexpr int kSize = 256;

// Every byte a text can hold: 1 to 255.
std::string everyTextByte() {
  std::string bytes;
  // The counter is an int so that it can reach 256. Byte 0 is left out because it would end the C
  // string that buildGlyphs() receives.
  for (int c = 1; c < 256; ++c) bytes.push_back(static_cast<char>(c));
  return bytes;
}

// Each list ends by moving to the next character origin, so every compiled list moves the
// model-view matrix by its glyph's cell increment.
void expectListsAdvanceByTheirCellIncrements(GLuint base, const platform::GlyphMetrics metrics[256]) {
  glMatrixMode(GL_MODELVIEW);
  for (int c = 1; c < 256; ++c) {
    // Starting from the identity makes matrix[12] and matrix[13], the x and y translation in
    // column-major order, the movement of this one list.
    glLoadIdentity();
    glCallList(base + c);
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_FLOAT_EQ(matrix[12], metrics[c].cellIncX) << c;
    EXPECT_FLOAT_EQ(matrix[13], metrics[c].cellIncY) << c;
    if (c >= ' ' && c < 127) {
      EXPECT_GT(matrix[12], 0.0f) << c;
    }
  }
  glLoadIdentity();
}

TEST(ZFontGl, CreateFillsTheListBlockTakenAtConstruction) {
  requireGl();
  ZFont font;
  font.face = 8;
  ASSERT_NE(font.listBase, 0u);
  font.create();
  EXPECT_GT(font.glyphMetrics['M'].cellIncX, font.glyphMetrics['i'].cellIncX);
  EXPECT_GT(font.glyphMetrics[' '].cellIncX, 0.0f);
  font.buildGlyphs(everyTextByte().c_str());
  expectListsAdvanceByTheirCellIncrements(font.listBase, font.glyphMetrics);
}

TEST(ZFontGl, ListsAreBuiltWhenATextFirstNeedsThemAndAgainAfterTheNextCreate) {
  requireGl();
  ZFont font;
  font.face = 8;
  // An empty list moves nothing; a built one moves to the next character origin.
  auto advance = [](GLuint list) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glCallList(list);
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    glLoadIdentity();
    return matrix[12];
  };
  font.create();
  EXPECT_EQ(advance(font.listBase + 'a'), 0.0f);
  font.buildGlyphs("ab");
  EXPECT_FLOAT_EQ(advance(font.listBase + 'a'), font.glyphMetrics['a'].cellIncX);
  EXPECT_FLOAT_EQ(advance(font.listBase + 'b'), font.glyphMetrics['b'].cellIncX);
  EXPECT_EQ(advance(font.listBase + 'c'), 0.0f);

  // A create with another extrusion rebuilds the lists a text asks for: extruded glyphs
  // send their walls too, so the list sends more vertices.
  auto vertices = [](GLuint list) {
    // In feedback mode GL writes vertices to this buffer instead of drawing. Leaving the mode
    // returns the number of values written, or a negative number if the buffer was too small.
    std::vector<GLfloat> buffer(1 << 18);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glPushMatrix();
    glCallList(list);
    glPopMatrix();
    return glRenderMode(GL_RENDER);
  };
  const GLint flat = vertices(font.listBase + 'a');
  font.extrusion = 0.2f;
  font.create();
  font.buildGlyphs("a");
  // A front and a back face alone would give exactly twice the flat count, so anything above that
  // has to come from the walls.
  EXPECT_GT(vertices(font.listBase + 'a'), 2 * flat);
}

TEST(ZFontGl, GlyphListDrawsFrontFacingPixelsInsideItsBlackBox) {
  requireGl();
  ZFont font;
  font.face = 8;
  font.create();
  font.buildGlyphs("A");
  const float left = -0.2f, bottom = -0.3f, span = 1.2f;
  beginPlainDrawing(kSize, left, left + span, bottom, bottom + span);
  // With back faces culled, a glyph wound the wrong way would leave no lit pixels.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glCallList(font.listBase + 'A');
  glDisable(GL_CULL_FACE);
  std::vector<unsigned char> rgba(kSize * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

  int lit = 0, minX = kSize, maxX = -1, minY = kSize, maxY = -1;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (rgba[(y * kSize + x) * 4] < 128) continue;
      ++lit;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  ASSERT_GT(lit, 1000);
  const platform::GlyphMetrics& m = font.glyphMetrics['A'];
  // Maps glyph units to pixels: x = 0 lies at 0.2 / 1.2 * 256, about 42.7.
  auto pixelX = [&](float x) { return (x - left) / span * kSize; };
  auto pixelY = [&](float y) { return (y - bottom) / span * kSize; };
  EXPECT_NEAR(minX, pixelX(m.glyphOriginX), 2.0);
  // maxX is the index of the last lit pixel, whose right edge lies one further.
  EXPECT_NEAR(maxX + 1, pixelX(m.glyphOriginX + m.blackBoxX), 2.0);
  EXPECT_NEAR(maxY + 1, pixelY(m.glyphOriginY), 2.0);
  EXPECT_NEAR(minY, pixelY(m.glyphOriginY - m.blackBoxY), 2.0);
}

TEST(ZFontGl, DestructionDeletesItsListsOnlyWhenItHasABlock) {
  requireGl();
  auto font = std::make_unique<ZFont>();
  font->create();
  font->buildGlyphs("A");
  GLuint base = font->listBase;
  font.reset();
  EXPECT_FALSE(glIsList(base + 'A'));

  // A font without a block must leave lists 0..255 of others alone.
  GLuint other = 1;
  while (other < 256 && glIsList(other)) ++other;
  ASSERT_LT(other, 256u);
  glNewList(other, GL_COMPILE);
  glEndList();
  auto blockless = std::make_unique<ZFont>();
  // The block is given back before listBase is cleared, since the destructor no longer knows of it
  // afterwards.
  glDeleteLists(blockless->listBase, 256);
  blockless->listBase = 0;
  blockless.reset();
  EXPECT_TRUE(glIsList(other));
  glDeleteLists(other, 1);
}

TEST(ZFontGl, OutOfRangeFaceIndicesUseTheDefaultFace) {
  requireGl();
  platform::OutlineFont fallback;
  // A null name selects the default face. Weight 400 and upright have to match what a new ZFont
  // asks for, or the metrics below would differ.
  ASSERT_TRUE(platform::loadOutlineFont(nullptr, 400, false, &fallback));
  // One below the table, the index of its closing null entry, and one far beyond it.
  for (int face : {-1, kFontFaceCount, 1000}) {
    ZFont font;
    font.face = face;
    testing::internal::CaptureStderr();
    font.create();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << face;
    EXPECT_EQ(font.glyphMetrics['A'].blackBoxX, fallback.glyphs['A'].metrics.blackBoxX) << face;
    EXPECT_EQ(font.glyphMetrics['A'].cellIncX, fallback.glyphs['A'].metrics.cellIncX) << face;
  }
}

TEST(ZFontGl, CreateWithoutABlockFillsMetricsButLeavesOtherListsAlone) {
  requireGl();
  GLuint other = 1;
  while (other < 256 && glIsList(other)) ++other;
  ASSERT_LT(other, 256u);
  glNewList(other, GL_COMPILE);
  // The translation by 5 marks the list: if create() compiled over it, calling it later would move
  // by another amount.
  glTranslatef(5.0f, 0.0f, 0.0f);
  glEndList();

  ZFont font;
  glDeleteLists(font.listBase, 256);
  font.listBase = 0;
  font.face = 8;
  font.create();
  EXPECT_GT(font.glyphMetrics['A'].cellIncX, 0.5f);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glCallList(other);
  GLfloat matrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  EXPECT_FLOAT_EQ(matrix[12], 5.0f);
  glLoadIdentity();
  glDeleteLists(other, 1);
}

}  // namespace
