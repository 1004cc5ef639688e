#pragma once
// One instrument of a song file played at a host's pace: MIDI in, stereo float out. The
// engine renders 256-frame blocks; the player delays its output by one block, so that every
// event of a block is known before it renders, and reports that block as its latency. An
// event sounds from the start of its block, up to 255 frames early against the reported
// latency, as the show's own events do.

#include <cstdint>
#include <memory>
#include <string>

#include "contentc/SongCompiler.h"
#include "music/Song.h"
#include "synth/SignalBuffer.h"

class Instrument;

// An instrument loaded from a song file, built off the audio thread with its own buffer
// seeds (so each instance renders as a fresh process does) and its wavetables made. It has
// no VoiceTeam: its voices render one after another on the host's audio thread, which no
// helper thread of ours may join.
class LoadedInstrument {
 public:
  // The instrument of `channel` of the song source at `path`; null with the reason in *error.
  static std::unique_ptr<LoadedInstrument> load(const std::string& path, int channel, std::string* error);

  const std::string& path() const { return path_; }
  int channel() const { return channel_; }

 private:
  friend class InstrumentPlayer;
  LoadedInstrument() = default;

  std::string path_;
  int channel_ = 0;
  BufferSeeds seeds_;
  CompiledSong arrays_;
  SongPtr song_;
  Instrument* instrument_ = nullptr;  // owned by song_
  std::unique_ptr<SignalBuffer> mix_;  // made after the instrument, from the instance's seeds
};

class InstrumentPlayer {
 public:
  static constexpr int kLatencyFrames = 256;

  InstrumentPlayer();

  // Puts an instrument in place (null: silence) and returns the one it replaces. Real-time
  // safe: the caller frees the old one elsewhere.
  LoadedInstrument* swap(LoadedInstrument* instrument);
  const LoadedInstrument* instrument() const { return loaded_; }

  // A MIDI message at a frame of the next run (0 = its first frame); messages come in time
  // order. Note on and off with velocity, pitch bend, the mod wheel (controller 1) and all
  // notes off (controllers 120 and 123) reach the instrument; the rest is ignored.
  void midi(int64_t frame, const uint8_t* message, uint32_t size);

  // Renders `frames` frames into left and right, without allocating.
  void run(float* left, float* right, uint32_t frames);

 private:
  struct Event {
    int64_t frame;  // from the start of the first run
    uint8_t status, data1, data2;
  };
  static constexpr int kEventCapacity = 4096;

  void renderBlock(int64_t end);
  void dispatch(const Event& event);

  LoadedInstrument* loaded_ = nullptr;
  int64_t position_ = 0;  // frames rendered by earlier runs
  Event events_[kEventCapacity];
  int eventStart_ = 0, eventCount_ = 0;
  float block_[2][256] = {};
  int read_ = 0;  // next frame of block_ to output; the first block is the latency's silence
};
