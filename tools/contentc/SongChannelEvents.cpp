/*
 * Unrolls a channel's order list into events with absolute rows. Pattern lengths are first summed
 * into start offsets, then each position decodes its pattern's words and moves the start on by its
 * own rows.
 */
#include "contentc/SongChannelEvents.h"

#include <cstddef>

std::vector<SongChannelEvent> songChannelEvents(const PackedSong& song, int channel, int* unplayed) {
  // Lengths count words, not events: lengths 0, 3 and 2 give starts 0, 0, 3 and 5.
  std::vector<int32_t> starts(static_cast<size_t>(song.patternCount) + 1, 0);
  for (int p = 0; p < song.patternCount; ++p) starts[p + 1] = starts[p] + song.patternLengths[p];

  std::vector<SongChannelEvent> events;
  int64_t positionStart = 0;
  for (int position = 0; position < song.positionCount; ++position) {
    int pattern = song.orderData[channel * song.positionCount + position];
    int rows = song.rowsPerPosition[position];
    int row = 0;  // the stored rows are differences, summed in eight bits
    for (int i = pattern < song.patternCount ? starts[pattern] : 0; pattern < song.patternCount && i < starts[pattern + 1];
         ++i) {
      row = (row + song.eventRows[i]) & 0xFF;
      uint32_t word = song.eventWords[i];
      // A change takes the next word as its value, but never one beyond its pattern's end.
      bool parameter = (word & 0x80000000u) && i + 1 < starts[pattern + 1];
      uint32_t value = parameter ? song.eventWords[i + 1] : 0;
      if (parameter) ++i;
      if (row < rows) {
        events.push_back({positionStart + row, word, value});
      } else if (unplayed != nullptr) {
        ++*unplayed;
      }
    }
    positionStart += rows;
  }
  return events;
}

int64_t songRowCount(const PackedSong& song) {
  int64_t rows = 0;
  for (int p = 0; p < song.positionCount; ++p) rows += song.rowsPerPosition[p];
  return rows;
}
