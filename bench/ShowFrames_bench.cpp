// The show's frames at 1920 x 1080, scene by scene (one scene per order position, argument p),
// drawn and finished by GL offscreen as `sillow-tool bench-frames` draws them: two frames a
// second of show time through the position. Besides the wall time, the processor time of the
// whole process (the GL driver's rasterizer threads with it), which other work on a shared
// machine moves far less than the wall time: what a frame asks of the processors.
//   build/sillow-bench --benchmark_filter=showFrame
// The positions run in order (the song cursor only moves forward); filter whole runs only.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/FrameCapture.h"
#include "music/Song.h"
#include "scene/PackedScene.h"

namespace {

constexpr double kFramesPerSecond = 2;

FrameCapture* startedCapture(std::string* error) {
  static FrameCapture* capture = nullptr;
  static std::string failure;
  if (!capture && failure.empty()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto* started = new FrameCapture;
    if (started->start(1920, 1080, kBuiltinScene, kBuiltinSong, &failure))
      capture = started;
    else if (failure.empty())
      failure = "the show did not start";
  }
  *error = failure;
  return capture;
}

void showFrame1080(benchmark::State& state) {
  std::string error;
  FrameCapture* capture = startedCapture(&error);
  if (!capture) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int position = static_cast<int>(state.range(0));
  const double start = songSeconds(gSong, position, 0);
  const long count = captureFrameCount(start, songSeconds(gSong, position + 1, 0), kFramesPerSecond);
  capture->drawFrame(static_cast<float>(start));  // warms the scene's targets and programs up
  long k = 0;
  for (auto _ : state) capture->drawFrame(captureFrameTime(start, k++ % count, kFramesPerSecond));
}

// One pass through each position: its frames in order.
BENCHMARK(showFrame1080)
    ->DenseRange(0, 5)
    ->Iterations(55)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
