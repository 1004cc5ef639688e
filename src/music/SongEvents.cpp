#include "music/SongEvents.h"

#include <cstdint>

#include "music/Song.h"

namespace {

constexpr float kNoEventAge = 1000.0f;

enum EventFilter { kNoteStarts = 0, kNoteEnds = 1 };

bool matches(uint32_t word, int filter) {
  if (word & 0x80000000u) return false;
  bool start = ((word >> 16) & 0xFF) == 0x90;
  if (filter == kNoteStarts) return start;
  if (filter == kNoteEnds) return !start;
  return true;
}

// Index of the last matching event in [begin, end) of the event words, or -1. Events are
// walked from the pattern start so that a value word is never mistaken for an event.
int lastMatch(const Song* song, int begin, int end, int filter) {
  int found = -1;
  for (int i = begin; i < end;) {
    uint32_t word = song->eventWords[i];
    if (matches(word, filter)) found = i;
    i += (word & 0x80000000u) ? 2 : 1;
  }
  return found;
}

}  // namespace

float songEventAge(const Song* song, int channel, int filter) {
  if (channel < 0 || channel >= song->channelCount) return kNoEventAge;

  // Past the last position the cursor sits in no pattern; the search starts one position back.
  int position = song->currentPosition;
  int end = song->channelCursor[channel];
  if (position >= song->positionCount) {
    position = song->positionCount - 1;
    end = -1;
  }
  int rowDistance = song->currentRow;
  for (; position >= 0; --position) {
    int pattern = songPatternAt(song, channel, position);
    int begin = song->patternStarts[pattern];
    if (end < 0) end = begin + song->patternLengths[pattern];
    int event = lastMatch(song, begin, end, filter);
    if (event >= 0) {
      rowDistance -= song->eventRows[event];
      if (position != song->currentPosition) rowDistance += song->rowsPerPosition[position];
      return (static_cast<float>(rowDistance) * song->samplesPerRow + song->rowSamples) /
             static_cast<float>(kSongSampleRate);
    }
    if (position != song->currentPosition) rowDistance += song->rowsPerPosition[position];
    end = -1;
  }
  return kNoEventAge;
}
