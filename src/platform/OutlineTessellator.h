#pragma once
// Filled polygons to triangles through the GLU tessellator (no GL context needed).

#include <vector>

#include "platform/FontOutlines.h"

namespace platform {

enum class FillRule { NonZero, EvenOdd };

// Triangles covering the area that the contours enclose under the fill rule, three points
// per triangle, each counter-clockwise seen from +z. Empty when the tessellator fails.
std::vector<Point2> tessellateContours(const std::vector<Contour>& contours, FillRule rule);

}  // namespace platform
