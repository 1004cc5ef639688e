// sillow-tool frame / frames: the show rendered offscreen at chosen times.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "app/FrameCapture.h"
#include "music/PackedSong.h"
#include "platform/PngFile.h"
#include "scene/PackedScene.h"

namespace {

int runFrame(const std::vector<std::string>& args);
int runFrames(const std::vector<std::string>& args);

const ToolCommand frameCommand(
    "frame", "render the show at one time into a PNG",
    "usage: sillow-tool frame --time T [--size WxH] OUT.png\n"
    "  Runs the start-up offscreen and writes the frame at T seconds of show time.\n"
    "  --size WxH  frame size in pixels (default 1920x1080)\n",
    runFrame);

const ToolCommand framesCommand(
    "frames", "render a sequence of frames into PNGs or raw RGB24",
    "usage: sillow-tool frames --from A --to B --fps F [--size WxH] --out DIR|-\n"
    "  Renders frame k at A + k / F seconds for every such time before B.\n"
    "  --out DIR   writes DIR/frame_00000.png, DIR/frame_00001.png, ...\n"
    "  --out -     writes the frames as raw RGB24, top row first, to stdout\n"
    "  --size WxH  frame size in pixels (default 1920x1080)\n",
    runFrames);

bool parseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(*value);
}

bool parseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  double w = 0, h = 0;
  if (!parseNumber(text.substr(0, x), &w) || !parseNumber(text.substr(x + 1), &h)) return false;
  if (w != std::floor(w) || h != std::floor(h) || w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Options as name/value pairs plus the remaining positional arguments.
struct Options {
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> positional;
  std::string error;
};

Options parseOptions(const std::vector<std::string>& args, const std::vector<std::string>& names) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool known = false;
      for (const std::string& n : names) known = known || n == a;
      if (!known) {
        options.error = "unknown option " + a;
        return options;
      }
      if (i + 1 >= args.size()) {
        options.error = a + " needs a value";
        return options;
      }
      options.named.emplace_back(a, args[++i]);
    } else {
      options.positional.push_back(a);
    }
  }
  return options;
}

const std::string* option(const Options& options, const char* name) {
  const std::string* found = nullptr;
  for (const auto& [n, v] : options.named)
    if (n == name) found = &v;
  return found;
}

// Reads --size into width and height (default 1920x1080); false after a usage error.
bool sizeOption(const Options& options, int* width, int* height, std::string* error) {
  *width = 1920;
  *height = 1080;
  const std::string* size = option(options, "--size");
  if (size && !parseSize(*size, width, height)) {
    *error = "bad --size '" + *size + "' (expected WxH, e.g. 320x180)";
    return false;
  }
  return true;
}

bool startCapture(FrameCapture& capture, int width, int height) {
  // Frames need no display: SDL's offscreen driver gives a GL context without an X server.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (!capture.start(width, height, kBuiltinScene, kBuiltinSong, &error)) {
    std::fprintf(stderr, "sillow-tool: %s\n", error.c_str());
    return false;
  }
  return true;
}

void showProgress(long done, long total) {
  if (!isatty(STDERR_FILENO)) return;
  constexpr int kWidth = 40;
  const int filled = static_cast<int>(kWidth * done / total);
  std::fprintf(stderr, "\r[%.*s%*s] %ld/%ld", filled, "########################################", kWidth - filled, "",
               done, total);
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}

int runFrame(const std::vector<std::string>& args) {
  const Options options = parseOptions(args, {"--time", "--size"});
  if (!options.error.empty()) return usageError(frameCommand, options.error);
  const std::string* time = option(options, "--time");
  double t = 0;
  if (!time) return usageError(frameCommand, "--time is required");
  if (!parseNumber(*time, &t) || t < 0) return usageError(frameCommand, "bad --time '" + *time + "'");
  int width = 0, height = 0;
  std::string error;
  if (!sizeOption(options, &width, &height, &error)) return usageError(frameCommand, error);
  if (options.positional.size() != 1) return usageError(frameCommand, "expected one output file");

  FrameCapture capture;
  if (!startCapture(capture, width, height)) return 1;
  std::vector<uint8_t> rgb;
  capture.renderFrame(captureFrameTime(t, 0, 1.0), &rgb);
  if (!platform::writePngRgb(options.positional[0], width, height, rgb.data(), &error)) {
    std::fprintf(stderr, "sillow-tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int runFrames(const std::vector<std::string>& args) {
  const Options options = parseOptions(args, {"--from", "--to", "--fps", "--size", "--out"});
  if (!options.error.empty()) return usageError(framesCommand, options.error);
  if (!options.positional.empty()) return usageError(framesCommand, "unexpected argument " + options.positional[0]);
  double from = 0, to = 0, fps = 0;
  const char* names[3] = {"--from", "--to", "--fps"};
  double* values[3] = {&from, &to, &fps};
  for (int i = 0; i < 3; ++i) {
    const std::string* text = option(options, names[i]);
    if (!text) return usageError(framesCommand, std::string(names[i]) + " is required");
    if (!parseNumber(*text, values[i])) return usageError(framesCommand, "bad " + std::string(names[i]) + " '" + *text + "'");
  }
  if (from < 0 || to <= from) return usageError(framesCommand, "need 0 <= --from < --to");
  if (fps <= 0) return usageError(framesCommand, "--fps must be positive");
  const std::string* out = option(options, "--out");
  if (!out) return usageError(framesCommand, "--out is required");
  int width = 0, height = 0;
  std::string error;
  if (!sizeOption(options, &width, &height, &error)) return usageError(framesCommand, error);

  const bool toStdout = *out == "-";
  if (!toStdout && mkdir(out->c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "sillow-tool: cannot create %s: %s\n", out->c_str(), std::strerror(errno));
    return 1;
  }

  // Frame k shows A + k / F; every time before B is rendered.
  long count = 0;
  while (from + static_cast<double>(count) / fps < to) ++count;

  FrameCapture capture;
  if (!startCapture(capture, width, height)) return 1;
  std::vector<uint8_t> rgb;
  for (long k = 0; k < count; ++k) {
    capture.renderFrame(captureFrameTime(from, k, fps), &rgb);
    if (toStdout) {
      if (std::fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size()) {
        std::fprintf(stderr, "sillow-tool: cannot write frames to stdout\n");
        return 1;
      }
    } else {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
      if (!platform::writePngRgb(*out + name, width, height, rgb.data(), &error)) {
        std::fprintf(stderr, "sillow-tool: %s\n", error.c_str());
        return 1;
      }
    }
    showProgress(k + 1, count);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace
