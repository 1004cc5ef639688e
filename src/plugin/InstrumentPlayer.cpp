/*
 * Builds one channel of a song as an instrument of its own and plays it in fixed blocks for hosts
 * that ask for any number of frames. midi() stamps each message with an absolute frame and puts it
 * in a ring; run() copies out the current block and, when that is used up, has renderBlock() hand
 * the due events to the instrument and render the next one. The messages for a run must therefore
 * be queued before it. Loading and running both set the engine's float modes and the instrument's
 * own buffer seeds.
 */
#include "plugin/InstrumentPlayer.h"

#include <algorithm>

#include "contentc/SongChannelAlone.h"
#include "contentc/TextFile.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "plugin/FloatModes.h"
#include "synth/Instrument.h"
#include "synth/Voice.h"
#include "synth/WavetableOscillator.h"
#include "synth/wavetable/WavetableBank.h"

namespace {

// Waits for every note-bank table of the instrument, so that no note waits for one on the
// audio thread.
void makeAllTables(Instrument& instrument) {
  // table(i) is called for its effect alone; its result is dropped.
  for (Node* node : instrument.voices[0]->audioGraph.slots) {
    auto* oscillator = dynamic_cast<WavetableOscillator*>(node);
    if (oscillator == nullptr || oscillator->noteBank == nullptr) continue;
    for (int i = 0; i < oscillator->noteBank->tableCount(); ++i) oscillator->noteBank->table(i);
  }
}

}  // namespace

std::unique_ptr<LoadedInstrument> LoadedInstrument::load(const std::string& path, int channel, std::string* error) {
  std::string text;
  if (!readTextFile(path, &text)) {
    *error = "cannot read the song " + path;
    return nullptr;
  }
  CompiledSong whole;
  std::vector<std::string> errors;
  if (!compileSong(text, path, whole, errors)) {
    *error = errors.front();
    return nullptr;
  }
  if (channel < 0 || channel >= whole.channelCount) {
    *error = path + " has no channel " + std::to_string(channel) + " (it has 0-" + std::to_string(whole.channelCount - 1) + ")";
    return nullptr;
  }

  std::unique_ptr<LoadedInstrument> loaded(new LoadedInstrument());
  loaded->path_ = path;
  loaded->channel_ = channel;
  // The channel's arrays are kept in the object, and song_ is declared after them, so the song is
  // destroyed first.
  loaded->arrays_ = songChannelAlone(whole.packed(), channel);
  EngineFloatModes modes;
  // Both scopes must be open before the song, its instrument and the mix buffer are made, and they
  // last until the return.
  BufferSeedScope seeds(&loaded->seeds_);
  // Built as sillow-tool patch builds a one-channel song, in the same order of buffers.
  loaded->song_.reset(createSong(loaded->arrays_.packed()));
  unpackSong(loaded->song_.get());
  loaded->song_->instruments = buildSongInstruments(loaded->song_.get());
  // The song was cut down to a single channel, so its instrument is the first one, whatever the
  // channel number in the file.
  loaded->instrument_ = loaded->song_->instruments[0];
  loaded->mix_ = std::make_unique<SignalBuffer>();
  loaded->mix_->init(2, kSongBlockFrames);
  makeAllTables(*loaded->instrument_);
  return loaded;
}

InstrumentPlayer::InstrumentPlayer() = default;

// There is no locking, so this must not overlap run(). Queued events stay for the new instrument,
// and what is left of the block already rendered still plays out.
LoadedInstrument* InstrumentPlayer::swap(LoadedInstrument* instrument) {
  std::swap(loaded_, instrument);
  return instrument;
}

void InstrumentPlayer::midi(int64_t frame, const uint8_t* message, uint32_t size) {
  // When the ring is full, new messages are dropped and the older ones kept.
  if (size < 2 || eventCount_ == kEventCapacity) return;
  int index = (eventStart_ + eventCount_++) % kEventCapacity;
  events_[index] = {position_ + frame, message[0], message[1], size > 2 ? message[2] : uint8_t{0}};
}

void InstrumentPlayer::dispatch(const Event& e) {
  Instrument& instrument = *loaded_->instrument_;
  // Masking off the low four bits drops the MIDI channel, so messages on all sixteen channels play
  // this instrument.
  int type = e.status & 0xF0;
  if (type == 0x90 && e.data2 > 0) {
    instrument.queueNoteOn(e.data1, e.data2);
  } else if (type == 0x80 || type == 0x90) {
    instrument.queueNoteOff(e.data1);
  } else if (type == 0xE0) {
    // The two 7-bit halves make 0 to 16383 with the centre at 8192: data bytes 0 and 64 give 0.0,
    // two zeros give -1.0, and 127 and 127 give 8191 / 8192.
    instrument.queuePitchBend(static_cast<float>((e.data2 << 7 | e.data1) - 8192) / 8192.0f);
  } else if (type == 0xB0 && e.data1 == 1) {
    instrument.queueModWheel(static_cast<float>(e.data2) / 127.0f);
  } else if (type == 0xB0 && (e.data1 == 120 || e.data1 == 123)) {
    instrument.queueAllNotesOff();
  }
}

// The next block, with every event before `end` queued for it.
void InstrumentPlayer::renderBlock(int64_t end) {
  // Events are taken out even when no instrument is loaded, so that old notes do not pile up and
  // sound once one arrives.
  for (; eventCount_ > 0 && events_[eventStart_].frame < end; --eventCount_, eventStart_ = (eventStart_ + 1) % kEventCapacity)
    if (loaded_ != nullptr) dispatch(events_[eventStart_]);
  if (loaded_ == nullptr) {
    std::fill(&block_[0][0], &block_[0][0] + 2 * 256, 0.0f);
    return;
  }
  LoadedInstrument& l = *loaded_;
  SignalBuffer& mix = *l.mix_;
  mix.clear();
  l.instrument_->renderBlock(mix);
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < kSongBlockFrames; ++j) block_[c][j] = mix.channel[c][j] * l.song_->masterGain;
  // The beat moves on after the block is rendered, so the block itself sees the beat at its start.
  l.instrument_->songBeat =
      static_cast<float>(l.instrument_->songBeat + l.instrument_->beatsPerSecond * kSongBlockSeconds);
}

void InstrumentPlayer::run(float* left, float* right, uint32_t frames) {
  EngineFloatModes modes;
  BufferSeedScope seeds(loaded_ != nullptr ? &loaded_->seeds_ : nullptr);
  for (uint32_t i = 0; i < frames; ++i) {
    // read_ carries over between runs, so block borders need not meet run borders. With runs of
    // 100 frames the third starts at position 200 and renders at i = 56, taking the events before
    // frame 256.
    if (read_ == kSongBlockFrames) {
      renderBlock(position_ + i);
      read_ = 0;
    }
    left[i] = block_[0][read_];
    right[i] = block_[1][read_];
    ++read_;
  }
  // Moved on only now, since midi() counts the next run's frames from here.
  position_ += frames;
}
