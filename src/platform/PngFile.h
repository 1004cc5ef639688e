#pragma once
// PNG output of 8-bit RGB images.

#include <cstdint>
#include <string>

namespace platform {

// Writes width × height RGB pixels (rows top to bottom, 3 bytes per pixel) to path.
// Returns false with the reason in *error on failure.
bool writePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* error);

}  // namespace platform
