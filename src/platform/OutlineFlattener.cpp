/*
 * Converts a FreeType outline of lines and Bezier curves into polygons with straight edges.
 * FT_Outline_Decompose walks the outline and calls the four callbacks, which share a Flattening:
 * moveTo opens a contour and the others extend the newest one from the last point. flattenOutline
 * then tidies the contours, while contourArea measures a finished one on its own.
 */
#include "platform/OutlineFlattener.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kMaxCurveSteps = 64;

struct Flattening {
  float scale;
  std::vector<Contour> contours;
  Point2 last;
};

Point2 toPoint(const FT_Vector* v, float scale) {
  return {static_cast<float>(v->x) * scale, static_cast<float>(v->y) * scale};
}

void addPoint(Flattening& f, Point2 p) {
  Contour& contour = f.contours.back();
  // Repeated points would form zero-length edges, which have no direction to take a wall normal
  // from.
  if (contour.empty() || contour.back().x != p.x || contour.back().y != p.y) contour.push_back(p);
  f.last = p;
}

// Steps needed so that a curve whose second difference has length bend stays within the tolerance.
int curveSteps(float bend) {
  // The error falls with the square of the step count, hence the root: a bend of 10 tolerances
  // gives 3.16, so 4 steps. A straight curve gives 0 and is raised to 1, which still adds its end
  // point.
  int steps = static_cast<int>(std::ceil(std::sqrt(bend / kOutlineTolerance)));
  return std::clamp(steps, 1, kMaxCurveSteps);
}

int moveTo(const FT_Vector* to, void* user) {
  Flattening& f = *static_cast<Flattening*>(user);
  f.contours.emplace_back();
  addPoint(f, toPoint(to, f.scale));
  // Zero tells FreeType to go on; another value would stop the walk.
  return 0;
}

int lineTo(const FT_Vector* to, void* user) {
  Flattening& f = *static_cast<Flattening*>(user);
  addPoint(f, toPoint(to, f.scale));
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  Flattening& f = *static_cast<Flattening*>(user);
  Point2 p0 = f.last, p1 = toPoint(control, f.scale), p2 = toPoint(to, f.scale);
  // Chord error of n uniform steps is at most |p0 - 2 p1 + p2| / (4 n^2).
  int steps = curveSteps(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y) / 4.0f);
  // Starts at 1 because p0 is already in the contour. The last step has t exactly 1, so the curve
  // ends precisely on p2 and the exact comparisons of points hold.
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps), u = 1.0f - t;
    addPoint(f, {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
  }
  return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  Flattening& f = *static_cast<Flattening*>(user);
  Point2 p0 = f.last, p1 = toPoint(control1, f.scale), p2 = toPoint(control2, f.scale), p3 = toPoint(to, f.scale);
  // Chord error of n uniform steps is at most 3 max|second difference| / (4 n^2).
  float bend = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                        std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
  // The factor 3/4 of the bound goes in here, as the division by 4 does for conics, leaving
  // curveSteps only the n^2.
  int steps = curveSteps(0.75f * bend);
  for (int i = 1; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps), u = 1.0f - t;
    float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    addPoint(f, {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  return 0;
}

}  // namespace

std::vector<Contour> flattenOutline(const FT_Outline& outline, float scale) {
  // Zeroing also clears shift and delta, so coordinates reach the callbacks unaltered.
  FT_Outline_Funcs funcs{};
  funcs.move_to = moveTo;
  funcs.line_to = lineTo;
  funcs.conic_to = conicTo;
  funcs.cubic_to = cubicTo;
  Flattening f{scale, {}, {}};
  FT_Outline copy = outline;
  FT_Outline_Decompose(&copy, &funcs, &f);

  std::vector<Contour> contours;
  for (Contour& contour : f.contours) {
    // A contour that returns to its start repeats the first point; it goes because users of a
    // contour close it themselves by wrapping from the last index to 0.
    if (contour.size() > 1 && contour.front().x == contour.back().x && contour.front().y == contour.back().y) {
      contour.pop_back();
    }
    // Fewer than three points enclose no area.
    if (contour.size() >= 3) contours.push_back(std::move(contour));
  }
  return contours;
}

// Sums the cross products of neighbouring points, so counter-clockwise contours come out positive:
// the unit square from (0, 0) through (1, 0) sums to 2 and gives 1. An empty contour gives 0.
float contourArea(const Contour& contour) {
  double twice = 0.0;
  for (size_t i = 0, n = contour.size(); i < n; ++i) {
    const Point2& a = contour[i];
    const Point2& b = contour[(i + 1) % n];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(twice / 2.0);
}

}  // namespace platform
