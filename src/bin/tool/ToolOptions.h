#pragma once
// Option types shared by the commands of sillow-tool.

#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// The longest side of a frame. A frame costs about 65 bytes a pixel (the GL buffers and the
// show's screen-sized float render targets), so 8192 x 8192 takes 4.7 GB (measured with sillow-tool frame), which a
// machine of 8 GB holds; 16384 x 16384 took 17.7 GB.
constexpr int kMaxFrameSide = 8192;

// Parses "WxH" with each side written in decimal digits, from 1 to kMaxFrameSide.
bool parseFrameSize(const std::string& text, int* width, int* height);

// Adds "--size WxH" setting *width and *height (left as they are when the option is absent).
CLI::Option* addSizeOption(CLI::App& app, int* width, int* height, const std::string& description);

// Adds a number option that must be finite, fit a single-precision float and be at least
// `minimum`.
CLI::Option* addNumberOption(CLI::App& app, const std::string& name, double* value, const std::string& description,
                             double minimum);

// Adds "--threads N" (1 to 1024) for the soundtrack render; threads stays as it is (0, one
// thread per processor) when the option is absent.
CLI::Option* addThreadsOption(CLI::App& app, int& threads);
