#pragma once
// The place in the song that a show time shows: the order position and row whose start
// (songSeconds) is the latest at or before it. The song's live cursor can lag a row behind
// at a boundary, as it adds up the frames' durations.

struct Song;

struct SongPlace {
  int position = 0;
  long row = 0;
};

SongPlace songPlaceAt(const Song& song, float seconds);
