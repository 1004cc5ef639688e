/*
 * Holds the soundtrack's samples and passes play, seek and stop on to the device stream; without a
 * stream or a filled buffer those calls do nothing.
 */
#include "app/SoundOutput.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/RoundingMode.h"
#include "platform/AudioStream.h"

SoundOutput* gSoundOutput = nullptr;

SoundOutput::SoundOutput() {
  std::string error;
  stream_ = platform::AudioStream::open(&error);
  if (!stream_) std::fprintf(stderr, "sillow: no audio device (%s); playing silently\n", error.c_str());
}

SoundOutput::~SoundOutput() = default;

void SoundOutput::fill(size_t frames, const int16_t* samples) {
  if (frames == 0) return;
  // A frame is one left and one right sample, so 10 frames copy 20 values.
  buffer_.assign(samples, samples + frames * 2);
  if (stream_) stream_->attach(buffer_.data(), frames);
}

void SoundOutput::play() {
  if (stream_ && hasBuffer()) stream_->play();
}

void SoundOutput::playFrom(size_t frame) {
  if (!stream_ || !hasBuffer()) return;
  stream_->seek(frame);
  stream_->play();
}

void SoundOutput::stop() {
  if (stream_ && hasBuffer()) stream_->stop();
}

size_t SoundOutput::playedFrames() const { return stream_ ? stream_->position() : 0; }

size_t soundFrameAt(double seconds) {
  if (!(seconds > 0)) return 0;
  // llround ignores the rounding mode but the product does not: under the start-up's truncation it
  // could fall just below a half and lose a frame.
  ScopedRounding nearest(FE_TONEAREST);
  volatile double frames = seconds * 44100.0;  // volatile keeps the product inside the scope
  return static_cast<size_t>(std::llround(frames));
}
