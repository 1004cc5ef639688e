/*
 * Judges the tessellator by area, not by exact triangles. Squares of known size go in, the flat
 * list of points that comes back is read three at a time, and the summed signed area must match
 * what the fill rule encloses. The result therefore does not depend on how the tessellator chooses
 * to split the region.
 */
#include "platform/OutlineTessellator.h"

#include <gtest/gtest.h>

namespace {

using platform::Contour;
using platform::FillRule;
using platform::Point2;

// Corners run counter-clockwise with y up. Reversing them flips the winding, which matters for
// NonZero.
Contour square(float x0, float y0, float size, bool clockwise = false) {
  Contour c = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  if (clockwise) std::reverse(c.begin(), c.end());
  return c;
}

// Half the cross product of ab and ac: positive when counter-clockwise, negative when clockwise.
float triangleArea(const Point2& a, const Point2& b, const Point2& c) {
  return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Total area, with no triangle running clockwise (the tessellator may add slivers of zero
// area where contours cross).
float coveredArea(const std::vector<Point2>& triangles) {
  EXPECT_EQ(triangles.size() % 3, 0u);
  float total = 0.0f;
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    float area = triangleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
    EXPECT_GE(area, 0.0f) << "triangle " << i / 3 << " runs clockwise";
    total += area;
  }
  return total;
}

TEST(OutlineTessellator, FillsTheAreaTheRuleEncloses) {
  // The overlapping squares share a 1 by 1 corner: non-zero counts it once, 4 + 4 - 1 = 7, and
  // even-odd drops it, 4 + 4 - 2 = 6.
  struct Case {
    const char* what;
    std::vector<Contour> contours;
    FillRule rule;
    float area;
  } cases[] = {
      {"outer with hole", {square(0, 0, 2), square(0.5f, 0.5f, 1, true)}, FillRule::NonZero, 3.0f},
      {"clockwise outer with hole", {square(0, 0, 2, true), square(0.5f, 0.5f, 1)}, FillRule::NonZero, 3.0f},
      {"overlap, non-zero", {square(0, 0, 2), square(1, 1, 2)}, FillRule::NonZero, 7.0f},
      {"overlap, even-odd", {square(0, 0, 2), square(1, 1, 2)}, FillRule::EvenOdd, 6.0f},
      {"same-direction nest, even-odd", {square(0, 0, 2), square(0.5f, 0.5f, 1)}, FillRule::EvenOdd, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(coveredArea(platform::tessellateContours(c.contours, c.rule)), c.area, 1e-4f);
  }
}

TEST(OutlineTessellator, NoContoursGiveNoTriangles) {
  EXPECT_TRUE(platform::tessellateContours({}, FillRule::NonZero).empty());
}

}  // namespace
