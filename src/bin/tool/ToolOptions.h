#pragma once
// Option types shared by the commands of sillow-tool.

#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// Parses "WxH" with each side a whole number from 1 to 16384.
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
