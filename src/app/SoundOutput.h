#pragma once
// Audio output: the whole rendered soundtrack in one buffer, played once from its start.
// Without an audio device the show runs silently; every call is then harmless.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class AudioStream;
}

class SoundOutput {
 public:
  // Opens the default output device; warns once on stderr when there is none.
  SoundOutput();
  ~SoundOutput();

  // Copies frames of interleaved 16-bit stereo samples into a new buffer; 0 frames creates none.
  void fill(size_t frames, const int16_t* samples);
  // Starts the buffer at its first frame, without looping.
  void play();
  // Starts the buffer at the given frame (silence past its end).
  void playFrom(size_t frame);
  void stop();

  bool hasDevice() const { return stream_ != nullptr; }
  bool hasBuffer() const { return !buffer_.empty(); }
  // The buffer: interleaved left, right samples.
  const std::vector<int16_t>& buffer() const { return buffer_; }
  // Frames sent to the device so far.
  size_t playedFrames() const;

 private:
  std::unique_ptr<platform::AudioStream> stream_;
  std::vector<int16_t> buffer_;
};

extern SoundOutput* gSoundOutput;

// The frame of the soundtrack that plays at show time `seconds` (0 plays with 0): the
// nearest whole frame at 44100 per second, whatever the thread's rounding mode.
size_t soundFrameAt(double seconds);
