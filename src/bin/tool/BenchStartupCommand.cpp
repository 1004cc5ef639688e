// sillow-tool bench-startup: times the show's start-up offscreen, step by step, from the
// GL context to the first show frame read back (capture mode: no sound, no fade).

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ContentSources.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "app/FrameCapture.h"
#include "app/ZPlayer.h"
#include "music/ParallelSongRender.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A thread count of 0 leaves the choice to songRenderThreads().
struct BenchStartupOptions {
  ContentSources content;
  int threads = 0;
  int width = 1920, height = 1080;
} gOptions;

void defineBenchStartup(CLI::App& app) {
  addThreadsOption(app, gOptions.threads);
  addSizeOption(app, &gOptions.width, &gOptions.height, "frame size in pixels (default 1920x1080)");
  gOptions.content.addOptions(app, true, true);
}

int runBenchStartup();

const ToolCommand command("bench-startup", "time each step of the show's start-up, offscreen",
                          "[--threads N] [--size WxH] [--scene FILE] [--song FILE]",
                          "Runs the start-up in an offscreen context and prints the seconds of the song render,\n"
                          "the scene load, the texture and the mesh precalculation and the first frame, each also\n"
                          "as a multiple of the bare frame (one full-screen textured quad at the same size, timed\n"
                          "in the same run), so that machines compare. The scene load and the precalculation run\n"
                          "while the song renders (marked so): their seconds are then inside the song's. The\n"
                          "three-second fade of the show is not part of it.\n",
                          defineBenchStartup, runBenchStartup);

int runBenchStartup() {
  if (!gOptions.content.compile()) return 1;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Settled here so that the number handed to the start is also the one printed.
  const int threads = gOptions.threads > 0 ? gOptions.threads : songRenderThreads();

  StartUpTimes times;
  FrameCapture capture;
  std::string error;
  // The clock starts after the sources are compiled, so compiling them is not part of the total.
  const Clock::time_point start = Clock::now();
  if (!capture.start(gOptions.width, gOptions.height, gOptions.content.scene(), gOptions.content.song(), &error,
                     threads, &times))
    return failure(error);
  // The first frame is timed apart from the start and includes reading its pixels back into rgb.
  const Clock::time_point frameStart = Clock::now();
  std::vector<uint8_t> rgb;
  capture.renderFrame(0.0f, &rgb);
  const double firstFrame = secondsSince(frameStart);
  // Taken before the bare frames are timed; otherwise their cost would end up in the total and in
  // the "other" line.
  const double total = secondsSince(start);

  // Turned into seconds, the unit of the steps, so that a plain division gives the multiple: at
  // 0.5 ms per bare frame a step of 2 s counts as 4000.
  const double bare = bareFrameMilliseconds(capture, 60) / 1000.0;

  // Scene work done while the song rendered is inside the song's time.
  const double scene = times.sceneLoad + times.textures + times.meshes;
  // Counting overlapped scene work again would make "other" too small or even negative. With 3 s
  // of song, 1 s of scene and 0.1 s of first frame the steps make 3.1 s when they overlap and 4.1
  // s when they do not.
  const double steps = times.song + (times.sceneDuringSong ? 0.0 : scene) + firstFrame;
  // Goes only on the three scene lines, to show that their seconds must not be added to the
  // song's.
  const char* during = times.sceneDuringSong ? " (during the song)" : "";
  auto line = [&](const char* name, double seconds, const char* note) {
    std::printf("  %-12s %7.3f s %9.0f bare frames%s\n", name, seconds, seconds / bare, note);
  };
  std::printf("start-up on %d render threads, %dx%d:\n", threads, gOptions.width, gOptions.height);
  std::printf("  bare frame   %7.3f ms (full-screen textured quad)\n", 1000.0 * bare);
  line("song", times.song, "");
  line("scene load", times.sceneLoad, during);
  line("textures", times.textures, during);
  line("meshes", times.meshes, during);
  line("first frame", firstFrame, "");
  // What no step accounts for: a total of 5 s with steps of 3.1 s leaves 1.9 s here.
  line("other", total - steps, " (GL context, noise textures, font, loading screens)");
  line("total", total, "");
  return 0;
}

}  // namespace
