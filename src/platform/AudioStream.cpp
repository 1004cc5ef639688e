/*
 * Plays one caller-owned sample buffer through an SDL device that pulls its data. SDL runs
 * callback on its own audio thread, where it copies frames from the current position and fills the
 * rest of the request with zeros. The buffer pointer, length and position are shared with that
 * thread, so attach, seek and position hold the device lock, which SDL also holds around callback.
 */
#include "platform/AudioStream.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
constexpr size_t kBytesPerFrame = 4;
}

std::unique_ptr<AudioStream> AudioStream::open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // The object comes before the device because the spec carries its address as userdata; device 0
  // means there is nothing to close yet.
  std::unique_ptr<AudioStream> stream(new AudioStream(0));
  SDL_AudioSpec want = {};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioStream::callback;
  want.userdata = stream.get();
  stream->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (stream->device_ == 0) {
    if (error) *error = SDL_GetError();
    return nullptr;  // the stream's destructor leaves the audio subsystem, once
  }
  return stream;
}

AudioStream::AudioStream(uint32_t device) : device_(device) {}

AudioStream::~AudioStream() {
  // Closing first ends the callbacks before the members they read are gone.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioStream::attach(const int16_t* samples, size_t frames) {
  SDL_LockAudioDevice(device_);
  samples_ = samples;
  frames_ = frames;
  position_ = 0;
  SDL_UnlockAudioDevice(device_);
}

void AudioStream::play() { SDL_PauseAudioDevice(device_, 0); }

void AudioStream::stop() { SDL_PauseAudioDevice(device_, 1); }

void AudioStream::seek(size_t frame) {
  SDL_LockAudioDevice(device_);
  position_ = std::min(frame, frames_);
  SDL_UnlockAudioDevice(device_);
}

size_t AudioStream::position() const {
  SDL_LockAudioDevice(device_);
  const size_t position = position_;
  SDL_UnlockAudioDevice(device_);
  return position;
}

void AudioStream::callback(void* self, uint8_t* stream, int length) {
  AudioStream* s = static_cast<AudioStream*>(self);
  const size_t wanted = static_cast<size_t>(length) / kBytesPerFrame;
  // The position never passes frames_, so the unsigned subtraction cannot wrap: at frame 900 of
  // 1000 with 1024 wanted, 100 are copied and 924 zeroed.
  const size_t count = std::min(wanted, s->frames_ - s->position_);
  if (count > 0) std::memcpy(stream, s->samples_ + s->position_ * 2, count * kBytesPerFrame);
  std::memset(stream + count * kBytesPerFrame, 0, static_cast<size_t>(length) - count * kBytesPerFrame);
  s->position_ += count;
}

}  // namespace platform
