/*
 * Turns the text of shared command-line options into checked values. The size and number options
 * take the raw string in a CLI11 callback, parse it strictly and throw CLI::ValidationError
 * quoting the bad text, which main catches as a ParseError and prints with the command's help. The
 * callbacks write through pointers they capture, so the target variables must outlive the parse.
 */
#include "ToolOptions.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool parseFinite(const std::string& text, double* value) {
  // On empty text strtod consumes nothing and leaves end on the terminator, which would pass the
  // end test below as a valid 0.
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an older error would otherwise
  // reject a good number.
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  // "12abc" stops at 'a' and fails the end test; "inf" and "nan" are read whole without an error,
  // so only isfinite rejects them.
  return errno == 0 && *end == '\0' && std::isfinite(*value);
}

}  // namespace

namespace {

// A side: decimal digits only (no sign, space, exponent or trailing text), 1 to the bound.
bool parseSide(const std::string& text, int* side) {
  // Five digits at most keep atoi within int: the largest value it can see is 99999, which the
  // bound then refuses.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int value = std::atoi(text.c_str());
  if (value < 1 || value > kMaxFrameSide) return false;
  *side = value;
  return true;
}

}  // namespace

bool parseFrameSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  // "320x180" splits at the first x into 320 and 180; in "320x180x2" the second part is "180x2",
  // which fails on its x. The outputs are written only when both sides are good.
  if (x == std::string::npos || !parseSide(text.substr(0, x), &w) || !parseSide(text.substr(x + 1), &h)) return false;
  *width = w;
  *height = h;
  return true;
}

CLI::Option* addSizeOption(CLI::App& app, int* width, int* height, const std::string& description) {
  return app.add_option_function<std::string>(
                "--size",
                [width, height](const std::string& text) {
                  if (!parseFrameSize(text, width, height))
                    throw CLI::ValidationError("--size", "'" + text + "' is not WxH with sides 1 to " + std::to_string(kMaxFrameSide) + ", e.g. 320x180");
                },
                description)
      ->type_name("WxH");
}

CLI::Option* addNumberOption(CLI::App& app, const std::string& name, double* value, const std::string& description,
                             double minimum) {
  return app.add_option_function<std::string>(
                name,
                [name, value, minimum](const std::string& text) {
                  if (!parseFinite(text, value))
                    throw CLI::ValidationError(name, "'" + text + "' is not a finite number");
                  // The show's times are single-precision floats; a larger one becomes infinity.
                  if (std::fabs(*value) > std::numeric_limits<float>::max())
                    throw CLI::ValidationError(name, "'" + text + "' does not fit a single-precision float");
                  if (*value < minimum)
                    throw CLI::ValidationError(name, "'" + text + "' is below " + CLI::detail::to_string(minimum));
                },
                description)
      ->type_name("NUMBER");
}

CLI::Option* addThreadsOption(CLI::App& app, int& threads) {
  return app.add_option("--threads", threads, "render the soundtrack on N threads (1: one instrument after another; default: one per processor)")
      ->check(CLI::Range(1, 1024))
      ->type_name("N");
}
