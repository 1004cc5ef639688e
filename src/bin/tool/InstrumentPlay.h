#pragma once
// One instrument of a song playing listed notes, rendered as the show renders, with what a
// new instrument most often gets wrong: silence, voices that never end, and frames that clip.

#include <cstdint>
#include <string>
#include <vector>

#include "music/PackedSong.h"

struct NoteEvent {
  int64_t frame;
  bool on;
  int note, velocity;
};

struct InstrumentPlay {
  std::vector<int16_t> samples;  // the notes and `tail` seconds after the last event
  int endlessVoices = 0;         // voices still sounding a minute after that
  long clippedFrames = 0;
  int64_t nonFiniteSamples = 0;  // mix samples that were no number, written as 0
};

// Plays channel `channel`'s instrument; the events sorted by frame.
InstrumentPlay playInstrument(const PackedSong& song, int channel, const std::vector<NoteEvent>& events, double tail);

// The warnings of a play ("" for none), one per line, each starting with `prefix`: silence,
// voices that never end, clipped frames.
std::string instrumentWarnings(const InstrumentPlay& play, const std::string& prefix);

// Each channel's instrument of a song playing C-4 for a second, with two seconds of tail: the
// warnings of the channels that play silence, whose voices never end or whose render clips,
// each line "NAME: channel N: warning: ...", NAME the song file ("the built-in song" for "").
std::string songInstrumentWarnings(const PackedSong& song, const std::string& file);
