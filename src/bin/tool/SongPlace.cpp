#include "SongPlace.h"

#include <cmath>

#include "music/Song.h"

SongPlace songPlaceAt(const Song& song, float seconds) {
  SongPlace place;
  // The rows from the start, corrected by the row start times themselves.
  long rows = static_cast<long>(std::floor(seconds * kSongSampleRate / song.samplesPerRow));
  if (rows < 0) rows = 0;
  auto start = [&](long r) { return static_cast<float>(r) * song.samplesPerRow / static_cast<float>(kSongSampleRate); };
  while (rows > 0 && start(rows) > seconds) --rows;
  while (start(rows + 1) <= seconds) ++rows;
  while (place.position < song.positionCount - 1 && rows >= song.rowsPerPosition[place.position])
    rows -= song.rowsPerPosition[place.position++];
  place.row = rows;
  return place;
}
