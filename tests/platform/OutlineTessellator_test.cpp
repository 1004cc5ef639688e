#include "platform/OutlineTessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <utility>

#include "base/RoundingMode.h"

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

// The points the tessellator made where edges cross (no input point), in order of x: three
// bow ties, each crossing itself once at a point computed in double.
std::vector<Point2> crossingsTessellated(int mode) {
  std::vector<Contour> ties;
  for (float x0 : {0.0f, 5.0f, 10.0f}) {
    const float y0 = x0 / 7.0f;
    ties.push_back({{x0, y0}, {x0 + 2.7f, y0 + 1.1f}, {x0 + 1.3f, y0}, {x0, y0 + 0.9f}});
  }
  ScopedRounding callers(mode);
  std::vector<Point2> made;
  for (const Point2& p : platform::tessellateContours(ties, FillRule::NonZero)) {
    auto same = [&](const Point2& q) { return q.x == p.x && q.y == p.y; };
    bool input = false;
    for (const Contour& tie : ties) input = input || std::any_of(tie.begin(), tie.end(), same);
    if (!input && std::none_of(made.begin(), made.end(), same)) made.push_back(p);
  }
  std::sort(made.begin(), made.end(), [](const Point2& a, const Point2& b) { return a.x < b.x; });
  return made;
}

// GLU runs rounding to nearest (callGl), whatever the caller's mode, so it computes the same
// crossings in double either way; their conversion to float is the caller's, as is every
// other part of a glyph's geometry: truncated, each lies on the nearest float or the next
// towards zero, and not all on the nearest.
TEST(OutlineTessellator, ConvertsCrossingsUnderTheCallersRounding) {
  const std::vector<Point2> truncated = crossingsTessellated(FE_TOWARDZERO);
  const std::vector<Point2> nearest = crossingsTessellated(FE_TONEAREST);
  ASSERT_EQ(truncated.size(), 3u);
  ASSERT_EQ(nearest.size(), 3u);
  int moved = 0;
  for (size_t i = 0; i < 3; ++i) {
    for (const auto& [t, n] : {std::pair{truncated[i].x, nearest[i].x}, std::pair{truncated[i].y, nearest[i].y}}) {
      EXPECT_TRUE(t == n || t == std::nextafter(n, 0.0f)) << std::hexfloat << t << " truncated, " << n << " nearest";
      moved += t != n;
    }
  }
  EXPECT_GT(moved, 0) << "every crossing converted to nearest, whatever the caller's mode";
}

TEST(OutlineTessellator, NoContoursGiveNoTriangles) {
  EXPECT_TRUE(platform::tessellateContours({}, FillRule::NonZero).empty());
}

}  // namespace
