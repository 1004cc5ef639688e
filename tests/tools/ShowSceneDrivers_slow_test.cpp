// The show drawn by Mesa's two software rasterizers, llvmpipe and softpipe, one frame in each
// scene: the pictures agree to within the drivers' rounding, so a shader that leans on one
// driver's behaviour (a texture read between texel centres, a value GLSL leaves undefined,
// a periodic function of a large argument) fails here at once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/FrameCapture.h"
#include "music/PackedSong.h"
#include "platform/GlEntryPoints.h"
#include "platform/PngFile.h"
#include "scene/PackedScene.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 3;

// One time inside each order position, so inside each scene (positions start every 27.826 s).
struct Scene {
  const char* name;
  float time;
};
constexpr Scene kScenes[] = {{"Dawn", 20}, {"Lattice", 40}, {"Drift", 65},
                             {"Tunnel", 95}, {"Rain", 125}, {"Release", 150}};

// PSNR in dB of two RGB frames, peak 255; infinite when they are equal.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t offset) {
  double squares = 0;
  for (size_t i = offset; i < offset + kFrameBytes; ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
  return 10 * std::log10(255.0 * 255.0 * kFrameBytes / squares);
}

// A process loads one GL driver, so each driver draws in a child forked from this process,
// which has touched no GL; it writes the frames one after the other into `path`, or its
// reason for failing, and exits with 1. The frames are drawn as the show draws them, with the
// thread rounding toward zero as the start-up leaves it: softpipe rasterizes on the calling
// thread, so this also holds every GL call of the engine to rounding to nearest (callGl).
pid_t drawInChild(const char* driver, const std::string& path) {
  pid_t child = fork();
  if (child != 0) return child;
  setenv("GALLIUM_DRIVER", driver, 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::ofstream out(path, std::ios::binary);
  FrameCapture capture;
  std::string error;
  if (!capture.start(kWidth, kHeight, kBuiltinScene, kBuiltinSong, &error)) {
    out << error;
    out.close();
    _exit(1);
  }
  // Mesa falls back to another driver when the one asked for is missing.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer || !std::strstr(renderer, driver)) {
    out << "the GL renderer is " << (renderer ? renderer : "unknown");
    out.close();
    _exit(1);
  }
  if (std::fegetround() != FE_TOWARDZERO) {
    out << "the start-up left the thread rounding in mode " << std::fegetround() << ", not toward zero";
    out.close();
    _exit(1);
  }
  std::vector<uint8_t> frame;
  for (const Scene& scene : kScenes) {
    capture.renderFrame(scene.time, &frame);
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
  }
  out.close();
  _exit(out ? 0 : 1);
}

// Waits for the child and returns what it wrote; a failure is reported with its reason.
std::vector<uint8_t> framesOf(pid_t child, const char* driver, const std::string& path) {
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && bytes.size() == std::size(kScenes) * kFrameBytes;
  EXPECT_TRUE(ok) << driver << " drew no frames: " << std::string(bytes.begin(), bytes.end());
  return ok ? bytes : std::vector<uint8_t>();
}

TEST(ShowSceneDrivers, EveryScenePicturesTheSameOnLlvmpipeAndSoftpipe) {
  const std::string llvmPath = "drivers-llvmpipe.rgb", softPath = "drivers-softpipe.rgb";
  const pid_t llvm = drawInChild("llvmpipe", llvmPath);
  const pid_t soft = drawInChild("softpipe", softPath);
  const std::vector<uint8_t> a = framesOf(llvm, "llvmpipe", llvmPath);
  const std::vector<uint8_t> b = framesOf(soft, "softpipe", softPath);
  if (a.empty() || b.empty()) return;

  for (size_t k = 0; k < std::size(kScenes); ++k) {
    const double db = psnr(a, b, k * kFrameBytes);
    std::printf("%s at %g s: PSNR %.1f dB\n", kScenes[k].name, static_cast<double>(kScenes[k].time), db);
    EXPECT_GE(db, 35.0) << kScenes[k].name << " at " << kScenes[k].time << " s: PSNR " << db << " dB";
    if (db >= 35.0) continue;
    // The pair, to look at (scripts/compare-drivers draws them at full size).
    for (const auto& [driver, frames] : {std::pair{"llvmpipe", &a}, std::pair{"softpipe", &b}}) {
      const std::string png = std::string(kScenes[k].name) + "-" + driver + ".png";
      std::string error;
      if (platform::writePngRgb(png, kWidth, kHeight, frames->data() + k * kFrameBytes, &error))
        std::printf("wrote %s\n", png.c_str());
    }
  }
}

}  // namespace
