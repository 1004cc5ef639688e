#pragma once
// Headless frames of the show: the start-up runs in an offscreen GL context without sound
// or fade, then each frame is drawn at a time given by the caller and read back.

#include <cstdint>
#include <string>
#include <vector>

struct PackedScene;
struct PackedSong;
struct StartUpTimes;
class LoadMessages;

class FrameCapture {
 public:
  // Creates the offscreen context of the given size and the singletons, and runs the
  // start-up over the packed content, its soundtrack on renderThreads threads (0: one per
  // processor), storing the steps' times in *times when given. False with the reason in
  // *error on failure.
  // Load problems go to `messages` when given (else to the show's message hooks).
  bool start(int width, int height, const PackedScene& scene, const PackedSong& song, std::string* error,
             int renderThreads = 0, StartUpTimes* times = nullptr, LoadMessages* messages = nullptr);

  // Draws the show at time t (seconds) and reads the frame back as RGB rows, top row first.
  // Times must not decrease from call to call: the song cursor only moves forward.
  void renderFrame(float t, std::vector<uint8_t>* rgb);

  // Draws the show at time t and waits until GL has finished it, without reading it back:
  // what a frame costs. The same order rule as renderFrame.
  void drawFrame(float t);

  // The bare frame: the screen cleared and one texture of the frame's size drawn over it,
  // then finished. What the context costs a frame without content: the unit that frame and
  // start-up times are given in, so that they compare across machines.
  void drawBareFrame();

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  unsigned int bareTexture_ = 0;  // made by the first bare frame
};

// The median time of `count` bare frames in milliseconds, one untimed frame first.
double bareFrameMilliseconds(FrameCapture& capture, int count);

// Show time of frame k of a capture that starts at `from` seconds with fps frames per
// second: the float nearest to from + k / fps. The start-up leaves the thread rounding
// toward zero, which would pull most of these times one step below the asked-for value.
float captureFrameTime(double from, long k, double fps);

// The most frames one capture renders: 10 000 000, over 92 hours at 30 frames per second.
constexpr long kMaxCaptureFrames = 10'000'000;

// The number of frames of a capture from `from` to `to` seconds (fps > 0): frame k shows
// from + k / fps, and every such time before `to` is rendered. -1 when that is more than
// kMaxCaptureFrames.
long captureFrameCount(double from, double to, double fps);

// Reads width × height pixels of the window's back buffer as RGB rows, top row first.
void readBackFrame(int width, int height, std::vector<uint8_t>* rgb);
