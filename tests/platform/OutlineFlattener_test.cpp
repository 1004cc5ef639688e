/*
 * Feeds small hand-built FreeType outlines to flattenOutline and checks the polygons that come
 * back. Straight contours test scaling, the removal of repeated points and the dropping of
 * contours without area. Curved ones are compared with the exact Bezier formula, chord by chord,
 * to confirm that the error stays within platform::kOutlineTolerance.
 */
#include "platform/OutlineFlattener.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Contour;
using platform::flattenOutline;
using platform::Point2;

// An outline over caller-owned arrays, contours given by their last point indices.
struct TestOutline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;
  FT_Outline outline{};

  // The outline keeps raw pointers into the three vectors, so they are taken only after the moves
  // are done, and the object should stay where it is: a copy would still point into the original's
  // arrays.
  TestOutline(std::vector<FT_Vector> p, std::vector<char> t, std::vector<short> e)
      : points(std::move(p)), tags(std::move(t)), ends(std::move(e)) {
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
  }
};

constexpr char kOn = FT_CURVE_TAG_ON;
constexpr char kConic = FT_CURVE_TAG_CONIC;
constexpr char kCubic = FT_CURVE_TAG_CUBIC;

// Largest distance between the polygon's chords and the curve between their end points.
template <typename Curve>
float largestChordError(const Contour& points, Curve curve, int samplesPerChord) {
  float worst = 0.0f;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Point2& a = points[i];
    const Point2& b = points[i + 1];
    for (int s = 1; s < samplesPerChord; ++s) {
      // Assumes the points are evenly spaced in the curve parameter. With 11 points, chord 3 and
      // sample 4 of 8, t is 3.5 / 10 = 0.35.
      float t = (static_cast<float>(i) + static_cast<float>(s) / samplesPerChord) / (points.size() - 1);
      Point2 c = curve(t);
      float dx = b.x - a.x, dy = b.y - a.y;
      // The cross product divided by the chord length is the distance from the chord's line. Two
      // equal neighbouring points would make this a division by zero.
      float distance = std::fabs(dx * (c.y - a.y) - dy * (c.x - a.x)) / std::hypot(dx, dy);
      worst = std::max(worst, distance);
    }
  }
  return worst;
}

TEST(OutlineFlattener, StraightContoursKeepTheirPointsScaledWithoutTheClosingPoint) {
  TestOutline square({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {kOn, kOn, kOn, kOn}, {3});
  std::vector<Contour> contours = flattenOutline(square.outline, 0.01f);
  ASSERT_EQ(contours.size(), 1u);
  ASSERT_EQ(contours[0].size(), 4u);
  EXPECT_FLOAT_EQ(contours[0][2].x, 1.0f);
  EXPECT_FLOAT_EQ(contours[0][2].y, 1.0f);
  EXPECT_FLOAT_EQ(contours[0][3].x, 0.0f);
  EXPECT_FLOAT_EQ(contours[0][3].y, 1.0f);
  // The square runs counterclockwise, which gives a positive area.
  EXPECT_FLOAT_EQ(platform::contourArea(contours[0]), 1.0f);
}

TEST(OutlineFlattener, DropsRepeatedPointsAndDegenerateContours) {
  // Points 0 to 4 form the first contour and lose two repeats, leaving a triangle; points 5 and 6
  // form the second, which has only two points and encloses nothing.
  TestOutline outline({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {50, 50}, {60, 50}},
                      {kOn, kOn, kOn, kOn, kOn, kOn, kOn}, {4, 6});
  std::vector<Contour> contours = flattenOutline(outline.outline, 1.0f);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_EQ(contours[0].size(), 3u);
}

TEST(OutlineFlattener, CurvesStayWithinTheTolerance) {
  // A conic and a cubic arc of about one unit, then back to the start in a straight line.
  const float scale = 1.0f / 1000.0f;
  TestOutline conic({{0, 0}, {500, 1000}, {1000, 0}}, {kOn, kConic, kOn}, {2});
  TestOutline cubic({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}, {kOn, kCubic, kCubic, kOn}, {3});

  std::vector<Contour> fromConic = flattenOutline(conic.outline, scale);
  ASSERT_EQ(fromConic.size(), 1u);
  // The closing line adds no point, so the contour holds just the points of the arc and ends at
  // the arc's end.
  Contour conicArc(fromConic[0].begin(), fromConic[0].end());
  // Makes sure the arc was really subdivided and is not a handful of long chords.
  EXPECT_GT(conicArc.size(), 8u);
  // The same curve after scaling, with control points (0, 0), (0.5, 1) and (1, 0); t = 0.5 gives
  // (0.5, 0.5).
  auto conicCurve = [](float t) {
    float u = 1 - t;
    return Point2{2 * u * t * 0.5f + t * t, 2 * u * t * 1.0f};
  };
  // The extra one percent leaves room for float rounding.
  EXPECT_LE(largestChordError(conicArc, conicCurve, 8), platform::kOutlineTolerance * 1.01f);

  std::vector<Contour> fromCubic = flattenOutline(cubic.outline, scale);
  ASSERT_EQ(fromCubic.size(), 1u);
  Contour cubicArc(fromCubic[0].begin(), fromCubic[0].end());
  EXPECT_GT(cubicArc.size(), 8u);
  // Control points (0, 0), (0, 1), (1, 1) and (1, 0); t = 0.5 gives (0.5, 0.75).
  auto cubicCurve = [](float t) {
    float u = 1 - t;
    return Point2{3 * u * t * t + t * t * t, 3 * u * u * t + 3 * u * t * t};
  };
  EXPECT_LE(largestChordError(cubicArc, cubicCurve, 8), platform::kOutlineTolerance * 1.01f);
  EXPECT_FLOAT_EQ(cubicArc.back().x, 1.0f);
  EXPECT_FLOAT_EQ(cubicArc.back().y, 0.0f);
}

}  // namespace
