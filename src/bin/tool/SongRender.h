#pragma once
// The soundtrack as the tool's audio commands hear it: rendered as the show renders it,
// whole or with one channel alone.

#include <cstdint>
#include <vector>

#include "music/Song.h"

// Renders the packed song on `threads` threads (0: one per processor) with truncating
// rounding, as the show does; channel >= 0 keeps only that channel's order list, the others
// play the silent pattern 0 throughout. A progress bar goes to stderr when it is a terminal.
struct ToolSong {
  std::vector<uint8_t> order;  // the order lists the song reads, before it so it goes after
  SongPtr song;
};
ToolSong renderToolSong(const PackedSong& packed, int channel, int threads);

// The start frame of every order position, and the song's frame count after them.
std::vector<int32_t> positionStartFrames(const Song& song);
