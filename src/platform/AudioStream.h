#pragma once
// The default audio output device playing one static buffer of 44100 Hz 16-bit stereo
// frames once from its start, streamed from memory by the device's callback.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class AudioStream {
 public:
  // Opens the default output device paused; null with the reason in *error on failure.
  static std::unique_ptr<AudioStream> open(std::string* error);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // The frames to play (interleaved left, right); they must stay valid while the stream lives.
  void attach(const int16_t* samples, size_t frames);
  // Plays from the current position (the first frame of a fresh buffer); silence after the end.
  void play();
  void stop();
  // Moves the play position to a frame of the buffer (at or past its end: silence).
  void seek(size_t frame);
  // The play position: frames handed to the device so far, or the frame seeked to plus
  // those handed to it since.
  size_t position() const;

 private:
  explicit AudioStream(uint32_t device);
  static void callback(void* self, uint8_t* stream, int length);

  uint32_t device_;
  const int16_t* samples_ = nullptr;
  size_t frames_ = 0;
  size_t position_ = 0;
};

}  // namespace platform
