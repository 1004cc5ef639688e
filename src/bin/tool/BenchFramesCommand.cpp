// sillow-tool bench-frames: the show's frame times, scene by scene (one scene per order
// position), rendered offscreen.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "app/FrameCapture.h"
#include "music/Song.h"

namespace {

// The parser writes straight into these fields; the values here are the defaults that the option
// texts repeat, so change both together.
struct BenchFramesOptions {
  ContentSources content;
  int width = 1280, height = 720;
  double fps = 4;
} gOptions;

void defineBenchFrames(CLI::App& app) {
  addSizeOption(app, &gOptions.width, &gOptions.height, "frame size in pixels (default 1280x720)");
  addNumberOption(app, "--fps", &gOptions.fps, "frames timed per second of each position (default 4)", 0.01)
      ->type_name("F");
  gOptions.content.addOptions(app, true, true);
}

// Declared ahead because the command object below needs the function's address before its body
// appears.
int runBenchFrames();

const ToolCommand benchFramesCommand(
    "bench-frames", "time the show's frames, scene by scene",
    "[--size WxH] [--fps F] [--scene FILE] [--song FILE]",
    "Runs the start-up offscreen, then draws frames at F per second of show time through every\n"
    "order position and prints the median and 95th-percentile time of a frame (drawn and\n"
    "finished by GL, not read back) per position, in milliseconds and as multiples of the\n"
    "bare frame (one full-screen textured quad at the same size, timed in the same run before\n"
    "and after the scenes), so that machines compare. One untimed frame at each position's\n"
    "start warms its scene up (targets, pools, programs).\n",
    defineBenchFrames, runBenchFrames);

// The value below which the share q of the sorted times lies (nearest rank).
double percentile(const std::vector<double>& sorted, double q) {
  // Adding just under 1 and truncating rounds up, while a tiny floating-point excess over a whole
  // number does not push the rank one too far. With 8 times, q = 0.95 gives 7.6 + 0.999999, rank
  // 8, and q = 0.5 gives rank 4.
  size_t rank = static_cast<size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
  // Ranks count from 1, hence the subtraction. The list must not be empty: the clamp's upper limit
  // would then lie below its lower one.
  return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

int runBenchFrames() {
  if (!gOptions.content.compile()) return 1;
  // The final 0 keeps a driver already set in the environment. This has to come before the start,
  // which creates the context.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  FrameCapture capture;
  std::string error;
  // Needs the compiled scene, so it comes after compile().
  SceneMessages messages = gOptions.content.loadMessages();
  if (!capture.start(gOptions.width, gOptions.height, gOptions.content.scene(), gOptions.content.song(), &error, 0,
                     nullptr, &messages))
    return failure(error);

  constexpr int kBareFrames = 60;
  // Timed once here and once after the scenes, so that a change of the machine's speed during the
  // run shows in the output.
  const double bareBefore = bareFrameMilliseconds(capture, kBareFrames);
  std::vector<std::vector<double>> positions;
  for (int p = 0; p < gSong->positionCount; ++p) {
    // A position ends where the next begins; for the last one p + 1 equals positionCount, which
    // asks for the end of the song.
    const double start = songSeconds(gSong, p, 0);
    const double end = songSeconds(gSong, p + 1, 0);
    // Drawn outside the clock, so the cost of first use at this position does not land in its
    // first timed frame.
    capture.drawFrame(static_cast<float>(start));
    std::vector<double> times;
    const long count = captureFrameCount(start, end, gOptions.fps);
    for (long k = 0; k < count; ++k) {
      // Worked out from the index k and not by adding a step each time, so rounding errors do not
      // pile up over a long position.
      const float t = captureFrameTime(start, k, gOptions.fps);
      const auto before = std::chrono::steady_clock::now();
      capture.drawFrame(t);
      const auto after = std::chrono::steady_clock::now();
      times.push_back(std::chrono::duration<double, std::milli>(after - before).count());
    }
    // percentile() picks by rank and so needs ascending order.
    std::sort(times.begin(), times.end());
    positions.push_back(times);
  }
  const double bareAfter = bareFrameMilliseconds(capture, kBareFrames);
  // The lower of the two is the divisor, so a slow spell in one of them does not make the scenes
  // look cheap: with 0.5 and 0.4 ms, a median of 8 ms prints as 20.0.
  const double bare = std::min(bareBefore, bareAfter);

  std::printf("frame times at %dx%d, ms and in bare frames\n", gOptions.width, gOptions.height);
  std::printf("bare frame (full-screen textured quad): %.3f ms (%.3f before the scenes, %.3f after)\n", bare,
              bareBefore, bareAfter);
  // The column widths match those of the row format below; change them together.
  std::printf("position   start s   frames   median      p95   median x    p95 x\n");
  for (int p = 0; p < static_cast<int>(positions.size()); ++p) {
    const std::vector<double>& times = positions[p];
    // A position without frames has no percentiles. Its number is skipped, and the later rows keep
    // theirs.
    if (times.empty()) continue;
    const double median = percentile(times, 0.5), p95 = percentile(times, 0.95);
    std::printf("%8d %9.3f %8zu %8.2f %8.2f %10.1f %8.1f\n", p, songSeconds(gSong, p, 0), times.size(), median, p95,
                median / bare, p95 / bare);
  }
  return 0;
}

}  // namespace
