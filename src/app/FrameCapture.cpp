/*
 * Draws the show offscreen at times the caller picks, and either reads each frame back as pixels
 * or waits for GL to finish it. A successful start must come first: it makes the context, the
 * frame size and the global player that the later calls use. renderFrame and drawFrame hand the
 * player a time and let it draw, while the bare frame bypasses the player. The free functions turn
 * a time span into frame times and a frame count.
 */
#include "app/FrameCapture.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstring>

#include "app/WindowShell.h"
#include "base/RoundingMode.h"
#include "app/ZPlayer.h"
#include "gpu/TextureDisplay.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"
#include "render/GlShaderBackend.h"
#include "scene/ZNode.h"

bool FrameCapture::start(int width, int height, const PackedScene& scene, const PackedSong& song,
                         std::string* error, int renderThreads, StartUpTimes* times, LoadMessages* messages) {
  // Both preparations run before a GL context exists, so neither may depend on one.
  ZPlayer::prepareLoadingFont();
  ZRenderContext::prepareNoiseTextures();
  if (!platform::createOffscreenContext(width, height, error)) return false;
  loadGlEntryPoints();
  const std::string missing = missingGlEntryPoint();
  if (!missing.empty()) {
    if (error) *error = "the OpenGL driver does not offer " + missing;
    return false;
  }
  width_ = width;
  height_ = height;
  resizeWindow(width, height);

  gScene = new ZScene();
  gRenderContext = new ZRenderContext();
  // The backend is a local, so startUp has to be done with it by the time it returns.
  GlShaderBackend backend(messages);
  gPlayer = new ZPlayer();
  gPlayer->capture = true;
  gPlayer->renderThreads = renderThreads;
  gPlayer->startUpTimes = times;
  gPlayer->startUp(scene, song, backend);
  return true;
}

void FrameCapture::renderFrame(float t, std::vector<uint8_t>* rgb) {
  gPlayer->captureTime = t;
  gPlayer->draw();

  readBackFrame(width_, height_, rgb);
}

void FrameCapture::drawFrame(float t) {
  gPlayer->captureTime = t;
  gPlayer->draw();
  // GL may return from draw calls before the work is done; without this wait a timer would measure
  // little more than the queueing.
  glFinish();
}

void FrameCapture::drawBareFrame() {
  if (!bareTexture_) {
    // A gradient, so that nothing about the texture lets the driver take a short cut.
    std::vector<uint8_t> pixels(4 * static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        uint8_t* p = &pixels[4 * (static_cast<size_t>(y) * width_ + x)];
        // The casts wrap at 256, so x = 300 gives 44 and the ramp repeats across the frame.
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        p[2] = static_cast<uint8_t>(x + y);
        p[3] = 255;
      }
    glGenTextures(1, &bareTexture_);
    glBindTexture(GL_TEXTURE_2D, bareTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  }
  glViewport(0, 0, width_, height_);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  displayTexture(bareTexture_);
  glFinish();
}

double bareFrameMilliseconds(FrameCapture& capture, int count) {
  // The first call also builds and uploads the texture, which would distort the timings.
  capture.drawBareFrame();
  std::vector<double> times;
  for (int k = 0; k < count; ++k) {
    const auto before = std::chrono::steady_clock::now();
    capture.drawBareFrame();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
  }
  std::sort(times.begin(), times.end());
  // count must be at least 1. An even count takes the upper middle value: index 2 of 4.
  return times[times.size() / 2];
}

float captureFrameTime(double from, long k, double fps) {
  ScopedRounding nearest(FE_TONEAREST);
  // Volatile keeps the arithmetic inside the scope of the rounding mode.
  volatile double seconds = from + static_cast<double>(k) / fps;
  volatile float time = static_cast<float>(seconds);
  return time;
}

long captureFrameCount(double from, double to, double fps) {
  ScopedRounding nearest(FE_TONEAREST);
  auto before = [&](double k) {
    volatile double seconds = from + k / fps;  // rounded as captureFrameTime rounds it
    return seconds < to;
  };
  // Start near the answer; the loops only mend the rounding of from + k / fps.
  double count = std::max(0.0, std::ceil((to - from) * fps));
  // The cap keeps the loops short and still ends above the limit, so a huge span returns -1. From
  // 0 to 1 at 2 fps the count is 2: frames at 0 and 0.5, as frame 2 would fall on 1 itself.
  if (count > static_cast<double>(kMaxCaptureFrames)) count = static_cast<double>(kMaxCaptureFrames) + 1;
  while (count > 0 && !before(count - 1)) --count;
  while (count <= static_cast<double>(kMaxCaptureFrames) && before(count)) ++count;
  return count > static_cast<double>(kMaxCaptureFrames) ? -1 : static_cast<long>(count);
}

void readBackFrame(int width, int height, std::vector<uint8_t>* rgb) {
  // Read what a buffer swap would show: the window's own back buffer.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  // Rows are packed without gaps; at GL's default alignment of 4, a 5-pixel row of 15 bytes would
  // take 16 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  rgb->resize(bottomUp.size());
  // GL delivers the bottom row first, so with height 3 output row 0 comes from row 2.
  for (int y = 0; y < height; ++y)
    std::memcpy(rgb->data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(height - 1 - y) * row,
                row);
}
