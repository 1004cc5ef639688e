#pragma once
// Glyph outlines with curves to closed polygons.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "platform/FontOutlines.h"

namespace platform {

// Largest distance, in output units (em), between a curve and the polygon that replaces
// it: under a twentieth of a pixel for glyphs in a 92-pixel character cell, as fine as
// the outline deviation 0 asks for.
constexpr float kOutlineTolerance = 0.0005f;

// Flattens the outline's contours, with every coordinate multiplied by scale, into
// polygons that keep the outline's point order. Conic and cubic segments become line
// strips within kOutlineTolerance; repeated points and the closing point are dropped, and
// contours with fewer than three points are left out.
std::vector<Contour> flattenOutline(const FT_Outline& outline, float scale);

// The signed area of a polygon: positive when it runs counter-clockwise.
float contourArea(const Contour& contour);

}  // namespace platform
