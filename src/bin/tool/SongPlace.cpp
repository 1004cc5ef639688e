/*
 * Converts a show time to an order position and row, and formats both as a label. A first guess by
 * division is corrected against the row start times, then whole positions are taken off the row
 * count.
 */
#include "SongPlace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "music/Song.h"

SongPlace songPlaceAt(const Song& song, float seconds) {
  SongPlace place;
  // The rows from the start, corrected by the row start times themselves.
  long rows = static_cast<long>(std::floor(seconds * kSongSampleRate / song.samplesPerRow));
  if (rows < 0) rows = 0;
  auto start = [&](long r) { return static_cast<float>(r) * song.samplesPerRow / static_cast<float>(kSongSampleRate); };
  while (rows > 0 && start(rows) > seconds) --rows;
  while (start(rows + 1) <= seconds) ++rows;
  // With 64 rows in position 0, row 96 becomes position 1, row 32. The last position is not left,
  // so past the song's end its row number goes on growing.
  while (place.position < song.positionCount - 1 && rows >= song.rowsPerPosition[place.position])
    rows -= song.rowsPerPosition[place.position++];
  place.row = rows;
  return place;
}

int timeDecimals(double from, double fps) {
  int decimals = 1;
  auto exact = [&](double x) {
    const double scaled = x * std::pow(10.0, decimals);
    // The tolerance absorbs binary rounding. At 8 fps the step 0.125 needs three decimals; at 3
    // fps no count fits and the loop stops at 3.
    return std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled));
  };
  while (decimals < 3 && !(exact(from) && exact(1.0 / fps))) ++decimals;
  return decimals;
}

std::string placeLabel(const Song& song, float seconds, int decimals) {
  const SongPlace place = songPlaceAt(song, seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f s p%d r%ld", decimals, seconds, place.position, place.row);
  return text;
}
