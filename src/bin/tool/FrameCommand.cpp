// sillow-tool frame / frames: the show rendered offscreen at chosen times.

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "OutputFile.h"
#include "Progress.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "app/FrameCapture.h"
#include "platform/PngFile.h"

namespace {

// Both commands bind their options to this one object: frame leaves from, to and fps at 0, and
// frames leaves time at 0.
struct FrameOptions {
  ContentSources content;
  double time = 0, from = 0, to = 0, fps = 0;
  int width = 1920, height = 1080;
  std::string out;
} gOptions;

void defineFrame(CLI::App& app) {
  addNumberOption(app, "--time", &gOptions.time, "show time in seconds", 0)->required()->type_name("T");
  addSizeOption(app, &gOptions.width, &gOptions.height, "frame size in pixels (default 1920x1080)");
  gOptions.content.addOptions(app, true, true);
  app.add_option("OUT.png", gOptions.out, "the PNG file to write")->required()->type_name("");
}

void defineFrames(CLI::App& app) {
  addNumberOption(app, "--from", &gOptions.from, "time of the first frame in seconds", 0)->required()->type_name("A");
  addNumberOption(app, "--to", &gOptions.to, "end time in seconds (not included)", 0)->required()->type_name("B");
  addNumberOption(app, "--fps", &gOptions.fps, "frames per second", 0)->required()->type_name("F");
  addSizeOption(app, &gOptions.width, &gOptions.height, "frame size in pixels (default 1920x1080)");
  gOptions.content.addOptions(app, true, true);
  app.add_option("--out", gOptions.out, "directory for the PNGs, or - for raw RGB24 on stdout")
      ->required()
      ->type_name("DIR|-");
}

// Declared ahead because each command object below takes the address of its run function, while
// runFrames in turn needs framesCommand for its usage errors.
int runFrame();
int runFrames();

const ToolCommand frameCommand("frame", "render the show at one time into a PNG",
                               "--time T [--size WxH] [--scene FILE] [--song FILE] OUT.png",
                               "Runs the start-up offscreen and writes the frame at T seconds of show time.\n",
                               defineFrame, runFrame);

const ToolCommand framesCommand(
    "frames", "render a sequence of frames into PNGs or raw RGB24",
    "--from A --to B --fps F [--size WxH] [--scene FILE] [--song FILE] --out DIR|-",
    "Renders frame k at A + k / F seconds for every such time before B, at most 10000000 frames.\n"
    "--out DIR writes DIR/frame_00000.png, DIR/frame_00001.png, ...;\n"
    "--out - writes the frames as raw RGB24, top row first, to stdout.\n",
    defineFrames, runFrames);

// Shared by both commands. On false the reason has already been reported, so a caller only has to
// return 1. The 0 passed to setenv leaves a driver already chosen in the environment in place.
bool startCapture(FrameCapture& capture, SceneMessages& messages) {
  // Frames need no display: SDL's offscreen driver gives a GL context without an X server.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (!capture.start(gOptions.width, gOptions.height, gOptions.content.scene(), gOptions.content.song(), &error, 0,
                     nullptr, &messages)) {
    failure(error);
    return false;
  }
  // A start that succeeds can still leave shader errors in messages, so they are checked apart,
  // before either command writes an image.
  if (messages.failed()) {
    failure("the scene's shaders do not build (see above); nothing written");
    return false;
  }
  return true;
}

int runFrame() {
  // Opened first, so that a destination that cannot be written is reported before the compile and
  // the render. Each early return below lets the destructor remove the temporary.
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());
  if (!gOptions.content.compile()) return 1;
  gOptions.content.checkInstruments();
  SceneMessages messages = gOptions.content.loadMessages();
  FrameCapture capture;
  if (!startCapture(capture, messages)) return 1;
  std::vector<uint8_t> rgb;
  capture.renderFrame(captureFrameTime(gOptions.time, 0, 1.0), &rgb);
  std::string error;
  if (!platform::writePngRgb(out.path(), gOptions.width, gOptions.height, rgb.data(), &error))
    return failure(out.named(error));
  return out.commit(&error) ? 0 : failure(error);
}

int runFrames() {
  const double from = gOptions.from, to = gOptions.to, fps = gOptions.fps;
  // The end is not included, so equal times would hold no frame.
  if (to <= from) return usageError(framesCommand, "need --from < --to");
  if (fps <= 0) return usageError(framesCommand, "--fps must be positive");
  const std::string& out = gOptions.out;
  const bool toStdout = out == "-";

  // From 0 to 1 at 4 frames per second the times are 0, 0.25, 0.5 and 0.75, so count is 4; a
  // negative count means the limit is exceeded.
  const long count = captureFrameCount(from, to, fps);
  if (count < 0) return usageError(framesCommand, "more than " + std::to_string(kMaxCaptureFrames) + " frames");

  if (!gOptions.content.compile()) return 1;
  SceneMessages messages = gOptions.content.loadMessages();
  FrameCapture capture;
  if (!startCapture(capture, messages)) return 1;
  // Made only once the capture has started, so a scene that fails to build leaves no new
  // directory. An existing directory is reused, but a missing parent folder is an error.
  if (!toStdout && mkdir(out.c_str(), 0777) != 0 && errno != EEXIST)
    return failure("cannot create " + out + ": " + std::strerror(errno));
  std::vector<uint8_t> rgb;
  std::string error;
  for (long k = 0; k < count; ++k) {
    capture.renderFrame(captureFrameTime(from, k, fps), &rgb);
    if (toStdout) {
      if (std::fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size()) return failure("cannot write frames to stdout");
    } else {
      // The digits are padded to five and grow beyond that: k = 7 gives /frame_00007.png and k =
      // 100000 gives /frame_100000.png. The frame limit keeps the name well within 32 bytes.
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
      if (!platform::writePngRgb(out + name, gOptions.width, gOptions.height, rgb.data(), &error)) return failure(error);
    }
    showProgress(k + 1, count);
  }
  return 0;
}

}  // namespace
