#pragma once
// A 5 x 7 pixel font for the labels of the tool's pictures (contact sheets, spectrograms):
// digits, a few letters and signs, enough for times, positions and frequencies.

#include <cstdint>
#include <string>
#include <vector>

// Draws `text` into an RGB picture of the given width (rows from the top) with its top left
// corner at (x, y), each font pixel `scale` pixels wide, on a dark box that keeps it legible
// over any picture. Characters the font lacks are left as blanks; pixels off the picture
// are skipped.
void drawLabel(std::vector<uint8_t>& rgb, int width, int height, int x, int y, const std::string& text,
               int scale = 1);

// The width in pixels of `text` drawn at `scale`.
int labelWidth(const std::string& text, int scale = 1);
