/*
 * Loads outline fonts by face, weight and slant, and checks their glyph metrics, triangles and
 * contours, the fallback for a missing face, and the sharing of loaded fonts. Tests of the regular
 * Palatino Linotype read one copy through loadingFont and metricsOf; other variants are loaded
 * with loadOutlineFont, which fills an object the test owns. The last test compares such private
 * loads with the shared fonts of outlineFont, one rounding mode at a time.
 */
#include "platform/FontOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <vector>
#include <string>

namespace {

using platform::GlyphMetrics;
using platform::GlyphShape;
using platform::OutlineFont;

// Loaded by the first test that asks and kept until the program ends, so references into its
// glyphs stay valid. A failed load is reported in that first test.
const OutlineFont& loadingFont() {
  static OutlineFont font = [] {
    OutlineFont loaded;
    EXPECT_TRUE(platform::loadOutlineFont("Palatino Linotype", 400, false, &loaded));
    return loaded;
  }();
  return font;
}

// The unsigned parameter lets byte 0xE9 index glyph 233; as a signed char it would be negative.
const GlyphMetrics& metricsOf(unsigned char c) { return loadingFont().glyphs[c].metrics; }

TEST(FontOutlines, LoadsAllByteValuesOfTheFoundFace) {
  const OutlineFont& font = loadingFont();
  EXPECT_TRUE(font.faceFound);
  EXPECT_EQ(font.family, "P052");
  ASSERT_EQ(font.glyphs.size(), 256u);
}

TEST(FontOutlines, MetricsAreInEmUnits) {
  EXPECT_GT(metricsOf('M').cellIncX, metricsOf('i').cellIncX);
  EXPECT_GT(metricsOf('M').blackBoxX, metricsOf('i').blackBoxX);
  EXPECT_GT(metricsOf(' ').cellIncX, 0.1f);
  EXPECT_LT(metricsOf(' ').cellIncX, 0.5f);
  for (unsigned char c : std::string("AMgi ")) EXPECT_EQ(metricsOf(c).cellIncY, 0.0f) << c;

  // Capitals stand on the base line about two thirds of an em high.
  const GlyphMetrics& h = metricsOf('H');
  EXPECT_NEAR(h.glyphOriginY, 0.69f, 0.08f);
  // glyphOriginY is the top of the black box above the base line, so subtracting the box height
  // gives its bottom: about 0 for H, below 0 for g.
  EXPECT_NEAR(h.glyphOriginY - h.blackBoxY, 0.0f, 0.02f);
  EXPECT_NEAR(h.glyphOriginX, 0.0f, 0.05f);
  EXPECT_NEAR(h.cellIncX, 0.8f, 0.2f);

  // From the top of the ascenders to the bottom of the descenders is about one em.
  float top = 0.0f, bottom = 0.0f;
  for (int c = 'A'; c <= 'z'; ++c) {
    top = std::max(top, metricsOf(c).glyphOriginY);
    bottom = std::min(bottom, metricsOf(c).glyphOriginY - metricsOf(c).blackBoxY);
  }
  EXPECT_NEAR(top - bottom, 1.0f, 0.3f);
  EXPECT_LT(metricsOf('g').glyphOriginY - metricsOf('g').blackBoxY, -0.15f);
}

TEST(FontOutlines, GeometryLiesInsideTheBlackBox) {
  for (unsigned char c : std::string("AgO@&%")) {
    const GlyphShape& shape = loadingFont().glyphs[c];
    const GlyphMetrics& m = shape.metrics;
    ASSERT_FALSE(shape.triangles.empty()) << c;
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const platform::Point2& p : shape.triangles) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      bottom = std::min(bottom, p.y), top = std::max(top, p.y);
    }
    const float slack = 1e-3f;
    // The box must touch the triangles on all four sides, not merely contain them.
    EXPECT_NEAR(left, m.glyphOriginX, slack) << c;
    EXPECT_NEAR(right, m.glyphOriginX + m.blackBoxX, slack) << c;
    EXPECT_NEAR(top, m.glyphOriginY, slack) << c;
    EXPECT_NEAR(bottom, m.glyphOriginY - m.blackBoxY, slack) << c;
  }
}

TEST(FontOutlines, BlankAndHighBytesFollowTheCodePage) {
  const GlyphShape& space = loadingFont().glyphs[' '];
  EXPECT_TRUE(space.triangles.empty());
  EXPECT_TRUE(space.contours.empty());

  // 0xE9 is e acute: the e with an accent above it; 0x80 is the euro sign.
  EXPECT_NEAR(metricsOf(0xE9).cellIncX, metricsOf('e').cellIncX, 1e-6f);
  EXPECT_GT(metricsOf(0xE9).glyphOriginY, metricsOf('e').glyphOriginY + 0.1f);
  // Taken as Unicode, 0x80 would be a control character; a drawn shape shows that the byte went
  // through the code page first.
  EXPECT_FALSE(loadingFont().glyphs[0x80].triangles.empty());
  EXPECT_GT(metricsOf(0x80).blackBoxX, 0.3f);
}

TEST(FontOutlines, BoldAndItalicChangeTheGlyphs) {
  OutlineFont bold;
  ASSERT_TRUE(platform::loadOutlineFont("Palatino Linotype", 700, false, &bold));
  EXPECT_GT(bold.glyphs['l'].metrics.blackBoxX, metricsOf('l').blackBoxX);

  // A face with only an upright regular style is emboldened and slanted in place.
  OutlineFont regular, emboldened, slanted;
  ASSERT_TRUE(platform::loadOutlineFont("Symbol", 400, false, &regular));
  ASSERT_TRUE(platform::loadOutlineFont("Symbol", 700, false, &emboldened));
  ASSERT_TRUE(platform::loadOutlineFont("Symbol", 400, true, &slanted));
  const GlyphMetrics& r = regular.glyphs['I'].metrics;
  const GlyphMetrics& e = emboldened.glyphs['I'].metrics;
  const GlyphMetrics& s = slanted.glyphs['I'].metrics;
  EXPECT_GT(e.blackBoxX, r.blackBoxX + 0.03f);
  EXPECT_GT(e.cellIncX, r.cellIncX);
  EXPECT_GT(s.blackBoxX, r.blackBoxX + 0.1f);  // the top leans right by a fifth of the height
  // Slanting shifts points sideways in proportion to their height: the box widens, by 0.14 em for
  // a letter 0.7 em high, while advance and height stay.
  EXPECT_FLOAT_EQ(s.cellIncX, r.cellIncX);
  EXPECT_NEAR(s.blackBoxY, r.blackBoxY, 1e-3f);
}

TEST(FontOutlines, MissingFaceWarnsOncePerFaceAndUsesTheDefaultFace) {
  OutlineFont first, second;
  // The warning comes once per process for a face, so no earlier test may ask for this name.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(platform::loadOutlineFont("Sillow No Such Face", 400, false, &first));
  std::string firstWarning = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  // Another weight and slant of the same name: the warning is remembered by face alone.
  ASSERT_TRUE(platform::loadOutlineFont("Sillow No Such Face", 700, true, &second));
  std::string secondWarning = testing::internal::GetCapturedStderr();

  OutlineFont fallback;
  // The expected text takes the default face's family from this load, so it holds whichever font
  // that is.
  ASSERT_TRUE(platform::loadOutlineFont(nullptr, 400, false, &fallback));
  EXPECT_EQ(firstWarning, "sillow: font face 'Sillow No Such Face' not found; using '" + fallback.family + "'\n");
  EXPECT_EQ(secondWarning, "");
  EXPECT_FALSE(first.faceFound);
  EXPECT_EQ(first.family, fallback.family);
  ASSERT_EQ(first.glyphs.size(), 256u);
  EXPECT_FALSE(first.glyphs['A'].triangles.empty());
}

// Shapes and metrics bit for bit.
bool sameShapes(const OutlineFont& a, const OutlineFont& b) {
  auto samePoints = [](const std::vector<platform::Point2>& p, const std::vector<platform::Point2>& q) {
    // The four-iterator form also compares the lengths, so lists of different size are unequal and
    // neither is read past its end.
    return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                      [](platform::Point2 u, platform::Point2 v) { return u.x == v.x && u.y == v.y; });
  };
  if (a.family != b.family || a.glyphs.size() != b.glyphs.size()) return false;
  for (size_t c = 0; c < a.glyphs.size(); ++c) {
    const GlyphShape &g = a.glyphs[c], &h = b.glyphs[c];
    if (!samePoints(g.triangles, h.triangles) || g.contours.size() != h.contours.size() ||
        g.metrics.cellIncX != h.metrics.cellIncX || g.metrics.blackBoxX != h.metrics.blackBoxX)
      return false;
    for (size_t k = 0; k < g.contours.size(); ++k)
      if (!samePoints(g.contours[k], h.contours[k])) return false;
  }
  return true;
}

TEST(FontOutlines, FontsAreLoadedOncePerRoundingModeAndPreparedOnesMatchTheirMode) {
  const int before = std::fegetround();
  OutlineFont truncated, nearest;
  std::fesetround(FE_TOWARDZERO);
  // The mode must be set before this call, since the worker takes over the mode of the preparing
  // thread.
  platform::prepareOutlineFont("Arial", 700, true);  // loads on a worker thread meanwhile
  ASSERT_TRUE(platform::loadOutlineFont("Arial", 700, true, &truncated));
  // Fonts are kept per mode, so this one must be asked for while truncation is still in force.
  const OutlineFont& preparedTruncated = platform::outlineFont("Arial", 700, true);
  EXPECT_EQ(&platform::outlineFont("Arial", 700, true), &preparedTruncated) << "loaded once";
  std::fesetround(FE_TONEAREST);
  ASSERT_TRUE(platform::loadOutlineFont("Arial", 700, true, &nearest));
  const OutlineFont& loadedNearest = platform::outlineFont("Arial", 700, true);
  std::fesetround(before);

  // If both modes gave the same points, the checks that follow could not tell which mode a font
  // was loaded under.
  ASSERT_FALSE(sameShapes(truncated, nearest)) << "the rounding moves some points";
  EXPECT_TRUE(sameShapes(preparedTruncated, truncated)) << "the worker loads under the preparing thread's mode";
  EXPECT_TRUE(sameShapes(loadedNearest, nearest)) << "another mode is another font";
  EXPECT_NE(&loadedNearest, &preparedTruncated);
}

}  // namespace
