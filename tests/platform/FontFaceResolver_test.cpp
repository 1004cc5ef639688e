/*
 * Asks the resolver for faces by name, weight and italic flag, and checks which font file and
 * family it settles on. The expected families are those of real installed fonts, so the results
 * depend on the fonts of the machine that runs the tests. Three outcomes are told apart: the face
 * or its accepted clone, the default face flagged as substituted, and a found face whose missing
 * style is imitated through shear or embolden.
 */
#include "platform/FontFaceResolver.h"

#include <gtest/gtest.h>

namespace {

using platform::ResolvedFace;
using platform::resolveFontFace;

TEST(FontFaceResolver, FindsFacesOrTheirMetricCompatibleClones) {
  struct Case {
    const char* name;
    const char* family;
  } cases[] = {
      {"Palatino Linotype", "P052"},
      {"Arial", "Nimbus Sans"},
      {"Times New Roman", "Nimbus Roman"},
      {"Courier New", "Nimbus Mono PS"},
      {"Symbol", "Standard Symbols PS"},
      {"P052", "P052"},
  };
  // A clone under another family name still counts as found, so substituted stays false for it.
  for (const Case& c : cases) {
    ResolvedFace face;
    ASSERT_TRUE(resolveFontFace(c.name, 400, false, &face)) << c.name;
    EXPECT_EQ(face.family, c.family) << c.name;
    EXPECT_FALSE(face.substituted) << c.name;
    EXPECT_FALSE(face.path.empty()) << c.name;
  }
}

TEST(FontFaceResolver, MissingFacesFallBackToTheDefaultFace) {
  ResolvedFace fallback;
  // Asking for no face in particular yields the default face, and that is not a substitution
  // because no name was missed.
  ASSERT_TRUE(resolveFontFace(nullptr, 400, false, &fallback));
  EXPECT_FALSE(fallback.substituted);
  // A serif face, as the Roman family that the show asks for.
  EXPECT_EQ(fallback.family.find("Sans"), std::string::npos) << fallback.family;
  EXPECT_TRUE(fallback.family.find("Serif") != std::string::npos || fallback.family.find("Roman") != std::string::npos)
      << fallback.family;

  // Impact is only known as a "fantasy" face, whose preferred stand-in here is a dingbat
  // font; a generic stand-in is not the face and must not be taken for it.
  for (const char* name : {"Sillow Missing Face", "Andalus", "Impact", "Webdings"}) {
    ResolvedFace face;
    ASSERT_TRUE(resolveFontFace(name, 400, false, &face)) << name;
    EXPECT_TRUE(face.substituted) << name;
    EXPECT_EQ(face.family, fallback.family) << name;
    EXPECT_EQ(face.path, fallback.path) << name;
  }
  // An empty name behaves like a null one: the default face, not flagged, unlike the unknown names
  // above.
  ResolvedFace empty;
  ASSERT_TRUE(resolveFontFace("", 400, false, &empty));
  EXPECT_FALSE(empty.substituted);
  EXPECT_EQ(empty.path, fallback.path);
}

TEST(FontFaceResolver, WeightAndItalicChooseTheStyle) {
  ResolvedFace regular, bold, italic, dontCare;
  ASSERT_TRUE(resolveFontFace("Palatino Linotype", 400, false, &regular));
  ASSERT_TRUE(resolveFontFace("Palatino Linotype", 700, false, &bold));
  ASSERT_TRUE(resolveFontFace("Palatino Linotype", 400, true, &italic));
  // Weight 0 leaves the choice open and has to land on the same file as 400.
  ASSERT_TRUE(resolveFontFace("Palatino Linotype", 0, false, &dontCare));
  EXPECT_NE(bold.path, regular.path);
  EXPECT_NE(italic.path, regular.path);
  EXPECT_NE(italic.path, bold.path);
  EXPECT_EQ(dontCare.path, regular.path);
  // The italic comes from a font file of its own, so slanting it as well would lean it twice.
  EXPECT_EQ(italic.shear, 0.0);
}

TEST(FontFaceResolver, StylesAFaceLacksAreSynthesised) {
  ResolvedFace plain, slanted, heavy;
  ASSERT_TRUE(resolveFontFace("Symbol", 400, false, &plain));
  ASSERT_TRUE(resolveFontFace("Symbol", 400, true, &slanted));
  ASSERT_TRUE(resolveFontFace("Symbol", 700, false, &heavy));
  // Both requests stay on the upright file; the difference lies only in the shear and embolden
  // values that the glyph loader has to apply.
  EXPECT_EQ(slanted.path, plain.path);
  EXPECT_EQ(heavy.path, plain.path);
  EXPECT_FALSE(plain.embolden);
  EXPECT_EQ(plain.shear, 0.0);
  EXPECT_GT(slanted.shear, 0.1);
  EXPECT_TRUE(heavy.embolden);
}

}  // namespace
