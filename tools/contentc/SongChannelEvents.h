#pragma once
// The events one channel of a packed song plays, in the order the sequencer dispatches
// them, at rows counted from the start of the song.

#include <cstdint>
#include <vector>

#include "music/PackedSong.h"

struct SongChannelEvent {
  int64_t row;     // from the song start
  uint32_t word;   // note on, note off, parameter id (bit 31 set) or a no-op word
  uint32_t value;  // a parameter change's value bits; 0 for other events
  bool operator==(const SongChannelEvent&) const = default;
};

// What channel c plays, position by position: every event of its pattern at each order
// position whose row lies inside that position. Later rows are never reached; *unplayed,
// when given, counts their events.
std::vector<SongChannelEvent> songChannelEvents(const PackedSong& song, int channel, int* unplayed = nullptr);

// Rows of the whole song: the sum of its positions' rows.
int64_t songRowCount(const PackedSong& song);
