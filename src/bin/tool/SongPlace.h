#pragma once
// The place in the song that a show time shows: the order position and row whose start
// (songSeconds) is the latest at or before it. The song's live cursor can lag a row behind
// at a boundary, as it adds up the frames' durations.

#include <string>

struct Song;

struct SongPlace {
  int position = 0;
  long row = 0;
};

SongPlace songPlaceAt(const Song& song, float seconds);

// The decimals (1 to 3) that times from + k / fps need to be told apart: 1 at 0.25 fps, 2 at 4.
int timeDecimals(double from, double fps);

// "41.5 s p1 r32": a time with that many decimals and the place it shows.
std::string placeLabel(const Song& song, float seconds, int decimals);
