#include "InstrumentPlay.h"

#include <algorithm>
#include <cfenv>
#include <cstdlib>

#include "base/RoundingMode.h"
#include "music/Song.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "synth/Instrument.h"
#include "synth/Voice.h"

namespace {

constexpr int kEndlessSeconds = 60;  // after the tail: a voice still sounding then never ends

int soundingVoices(const Instrument& instrument) {
  int n = 0;
  for (const auto& voice : instrument.voices) n += voice->isActive();
  return n;
}

}  // namespace

InstrumentPlay playInstrument(const PackedSong& packed, int channel, const std::vector<NoteEvent>& events, double tail) {
  ScopedRounding truncating(FE_TOWARDZERO);  // as the show renders
  SongPtr song(createSong(packed));
  unpackSong(song.get());
  song->instruments = buildSongInstruments(song.get());  // destroyed with the song
  Instrument* instrument = song->instruments[channel];

  // Each event is queued for the block that contains its frame.
  const int64_t end = (events.empty() ? 0 : events.back().frame) + static_cast<int64_t>(tail * kSongSampleRate);
  const int32_t blocks = static_cast<int32_t>(end / kSongBlockFrames + 1);
  InstrumentPlay play;
  play.samples.resize(static_cast<size_t>(blocks) * kSongBlockFrames * 2);
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  size_t next = 0;
  int16_t* out = play.samples.data();
  for (int32_t b = 0; b < blocks; ++b) {
    const int64_t blockEnd = static_cast<int64_t>(b + 1) * kSongBlockFrames;
    for (; next < events.size() && events[next].frame < blockEnd; ++next) {
      if (events[next].on) {
        instrument->queueNoteOn(events[next].note, events[next].velocity);
      } else {
        instrument->queueNoteOff(events[next].note);
      }
    }
    out = renderMixedBlock(&instrument, 1, mix, song->masterGain, out, &play.nonFiniteSamples);
  }
  // A long release may outlast the tail: the voices get up to a minute more, unwritten.
  int16_t scratch[2 * kSongBlockFrames];
  for (int32_t b = 0; b < kEndlessSeconds * kSongSampleRate / kSongBlockFrames && soundingVoices(*instrument) > 0; ++b)
    renderMixedBlock(&instrument, 1, mix, song->masterGain, scratch, &play.nonFiniteSamples);
  play.endlessVoices = soundingVoices(*instrument);
  for (size_t i = 0; i < play.samples.size(); i += 2)
    play.clippedFrames += std::abs(play.samples[i]) >= 32767 || std::abs(play.samples[i + 1]) >= 32767;
  return play;
}

std::string instrumentWarnings(const InstrumentPlay& play, const std::string& prefix) {
  std::string out;
  if (std::all_of(play.samples.begin(), play.samples.end(), [](int16_t s) { return s == 0; }))
    out += prefix + "every sample is 0: the instrument plays silence (check that each node reads the one before it, "
                    "as a Filter without in0 hears nothing, and that the voice's output at slot 32 and the "
                    "instrument's at slot 29 read the chain; then the gains in dB)\n";
  const int n = play.endlessVoices;
  if (n > 0)
    out += prefix + std::to_string(n) + (n == 1 ? " voice still sounds " : " voices still sound ") +
           "a minute after the last note ended: a voice ends when its ASDRGain has released (give it releaseTime "
           "and the attackCurve, decayCurve and releaseCurve; a curve of 0 never gets there)\n";
  if (play.clippedFrames > 0)
    out += prefix + std::to_string(play.clippedFrames) + " of " + std::to_string(play.samples.size() / 2) +
           " frames clip: lower the gains (Mixer1 gain0 in dB, the master-gain)\n";
  return out;
}

std::string songInstrumentWarnings(const PackedSong& song, const std::string& file) {
  const std::vector<NoteEvent> note = {{0, true, 60, 100}, {kSongSampleRate, false, 60, 0}};
  const std::string name = file.empty() ? "the built-in song" : file;
  std::string out;
  for (int c = 0; c < song.channelCount; ++c)
    out += instrumentWarnings(playInstrument(song, c, note, 2.0), name + ": channel " + std::to_string(c) + ": warning: ");
  return out;
}
