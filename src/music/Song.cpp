/*
 * Sets up a song from packed arrays, frees it, converts mix values to samples and moves the
 * playback cursor. createSong comes first, then unpackSong, which finds the pattern starts that
 * the cursor functions index. The cursor proper is the position, the row and the samples spent in
 * that row; the event index of each channel is derived from position and row by reseekChannels.
 */
#include "music/Song.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "synth/Instrument.h"

Song* gSong = nullptr;
void (*gSongProgress)(const char* message) = nullptr;
void (*gSongKeepAlive)() = nullptr;
bool (*gSongStop)() = nullptr;

namespace {

constexpr char kProgressTemplate[] = "rendering pattern 00 / xx";

// Number of event words an event occupies: a parameter change carries its value word.
int eventSpan(uint32_t word) { return (word & 0x80000000u) ? 2 : 1; }

}  // namespace

// Most arrays are borrowed, so the packed data must outlive the song. Only the event rows, which
// unpackSong rewrites, and the table of order list pointers are allocated here.
Song* createSong(const PackedSong& packed) {
  Song* song = new Song();
  song->tempo = packed.tempo;
  song->channelCount = packed.channelCount;
  song->sectionCount = packed.sectionCount;
  song->sectionCounts = packed.sectionCounts;
  song->nodeRecords = packed.nodeRecords;
  song->connectionRecords = packed.connectionRecords;
  song->parameterValues = packed.parameterValues;
  song->modulationRoutes = packed.modulationRoutes;
  song->positionCount = packed.positionCount;
  song->patternCount = packed.patternCount;
  song->rowsPerPosition = packed.rowsPerPosition;
  song->patternLengths = packed.patternLengths;
  song->eventWords = packed.eventWords;
  song->eventRows = new uint8_t[packed.eventWordCount > 0 ? packed.eventWordCount : 1];
  if (packed.eventWordCount > 0) std::memcpy(song->eventRows, packed.eventRows, packed.eventWordCount);
  song->orderLists = new const uint8_t*[packed.channelCount > 0 ? packed.channelCount : 1];
  // Each channel's order list is a run of positionCount bytes: with 10 positions, channel 2 starts
  // at byte 20.
  for (int c = 0; c < packed.channelCount; ++c)
    song->orderLists[c] = packed.orderData + c * packed.positionCount;
  song->masterGain = packed.masterGain;
  return song;
}

void destroySong(Song* song) {
  if (!song) return;
  if (song->instruments)
    for (int c = 0; c < song->channelCount; ++c) delete song->instruments[c];  // joins their workers
  // Arrays not allocated yet are null, which delete[] and free accept, so a song can be destroyed
  // before it is unpacked or rendered.
  delete[] song->instruments;
  delete[] song->eventRows;
  delete[] song->orderLists;
  std::free(song->samples);
  delete[] song->channelCursor;
  delete[] song->patternStarts;
  delete song;
}

int songPatternAt(const Song* song, int channel, int position) {
  if (position < 0 || position >= song->positionCount) return 0;
  return song->orderLists[channel][position];
}

// Needs samplesPerRow from unpackSong. At tempo 120 a row has 5512.5 samples, so 8 rows last one
// second.
float songSeconds(const Song* song, int position, int row) {
  int rows = row;
  for (int p = 0; p < position && p < song->positionCount; ++p) rows += song->rowsPerPosition[p];
  return static_cast<float>(rows) * song->samplesPerRow / static_cast<float>(kSongSampleRate);
}

int16_t songOutputSample(float mix, float masterGain, int64_t* nonFinite) {
  if (!std::isfinite(mix)) {
    if (nonFinite) ++*nonFinite;
    return 0;
  }
  float v = mix * masterGain;
  // Negated so that a product that is NaN is caught here too and never reaches the integer
  // conversion.
  if (!(v < 1.0f)) {
    v = 1.0f;
  } else if (v <= -1.0f) {
    v = -1.0f;
  }
  // The conversion truncates toward zero: 0.5 gives 16383, and -1 gives -32767, so -32768 does not
  // occur.
  return static_cast<int16_t>(v * 32767.0f);
}

// Call once per song: a second call would sum the already converted rows again and lose the two
// arrays allocated below.
void unpackSong(Song* song) {
  std::memcpy(song->progressText, kProgressTemplate, sizeof kProgressTemplate);
  song->rowSamples = 0.0f;
  song->tempoValue = static_cast<float>(song->tempo);
  song->samplesPerRow = songSamplesPerRow(song->tempo);
  song->currentRow = 0;
  song->currentPosition = 0;
  song->lastCursorTime = -1.0f;

  song->channelCursor = new int32_t[song->channelCount > 0 ? song->channelCount : 1]();
  song->patternStarts = new int32_t[song->patternCount > 0 ? song->patternCount : 1]();
  int start = 0;
  for (int p = 0; p < song->patternCount; ++p) {
    song->patternStarts[p] = start;
    // The running row starts anew in each pattern: differences 0, 4, 4 become rows 0, 4, 8. It is
    // one byte wide, so sums wrap at 256.
    uint8_t row = 0;
    for (int i = start; i < start + song->patternLengths[p]; ++i) {
      row = static_cast<uint8_t>(row + song->eventRows[i]);
      song->eventRows[i] = row;
    }
    start += song->patternLengths[p];
  }
  for (int c = 0; c < song->channelCount; ++c)
    song->channelCursor[c] = song->patternStarts[songPatternAt(song, c, 0)];
}

void rewindSong(Song* song) {
  song->rowSamples = 0.0f;
  song->currentRow = 0;
  song->currentPosition = 0;
  for (int c = 0; c < song->channelCount; ++c)
    song->channelCursor[c] = song->patternStarts[songPatternAt(song, c, 0)];
  // unpackSong leaves -1 here, from which the next advance would count an extra second; after a
  // rewind it counts from 0.
  song->lastCursorTime = 0.0f;
}

void advanceSongCursor(Song* song, float seconds) {
  float elapsed = seconds - song->lastCursorTime;
  song->lastCursorTime = seconds;
  song->rowSamples += elapsed * static_cast<float>(kSongSampleRate);
  // While the row stays the same the channel cursors stay valid, so the reseek is skipped.
  if (!(song->rowSamples > song->samplesPerRow)) return;
  // With 5512.5 samples per row, 12000 samples step two rows and leave 975. Exactly one row's
  // worth does not step yet.
  while (song->rowSamples > song->samplesPerRow) {
    song->currentRow += 1;
    song->rowSamples -= song->samplesPerRow;
    // A position of no rows is passed over at once.
    while (song->currentPosition < song->positionCount &&
           song->currentRow == song->rowsPerPosition[song->currentPosition]) {
      song->currentPosition += 1;
      song->currentRow = 0;
    }
  }
  reseekChannels(song);
}

void seekSong(Song* song, float seconds) {
  // Advancing never steps rows back, so an earlier time can only be reached from the start.
  rewindSong(song);
  advanceSongCursor(song, seconds);
}

// Leaves each channel at its first event after the current row: with events at rows 0, 4 and 8 and
// current row 4, at the one in row 8. Scanning from the pattern start makes the result independent
// of the old cursor.
void reseekChannels(Song* song) {
  for (int c = 0; c < song->channelCount; ++c) {
    int pattern = songPatternAt(song, c, song->currentPosition);
    int cursor = song->patternStarts[pattern];
    if (song->currentPosition < song->positionCount) {
      int end = song->patternStarts[pattern] + song->patternLengths[pattern];
      // Steps by whole events, so that a parameter's value word is not taken for an event.
      while (cursor < end && song->eventRows[cursor] <= song->currentRow)
        cursor += eventSpan(song->eventWords[cursor]);
    }
    song->channelCursor[c] = cursor;
  }
}
