/*
 * Checks that a font made without a GL context has list base 0, and that the face table has a null
 * entry at kFontFaceCount.
 */
#include <gtest/gtest.h>

#include "render/ZFont.h"

namespace {

TEST(ZFont, WithoutAGlContextTakesNoListBlockAndDestroysQuietly) {
  ZFont* font = new ZFont();
  EXPECT_EQ(font->listBase, 0u);
  delete font;
}

TEST(ZFont, FaceTableEndsWithANullEntry) {
  EXPECT_STREQ(kFontFaceNames[0], "Andalus");
  EXPECT_STREQ(kFontFaceNames[8], "Palatino Linotype");
  EXPECT_STREQ(kFontFaceNames[15], "Windings");
  EXPECT_EQ(kFontFaceNames[kFontFaceCount], nullptr);
}

}  // namespace
