#pragma once
// The instruments of a song, built from its instrument definitions.

class Instrument;
struct Song;

// One prepared Instrument per channel (index = channel), with the song's tempo; the graphs
// are built and the wavetables made. Shows "init instruments" and "generating wavetables".
Instrument** buildSongInstruments(Song* song);
