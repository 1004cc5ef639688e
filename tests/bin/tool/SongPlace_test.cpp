#include "tool/SongPlace.h"

#include <gtest/gtest.h>

#include <cmath>

#include "music/Song.h"

namespace {

// At the start time of every row, the place is that row; just before it, the row before.
TEST(SongPlace, EachRowStartsAtItsOwnTime) {
  SongPtr song(createSong(kBuiltinSong));
  unpackSong(song.get());
  const struct {
    int position, row;
  } cases[] = {{0, 0}, {0, 1}, {0, 255}, {1, 0}, {1, 255}, {2, 0}, {2, 17}, {5, 0}, {5, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.row));
    const float t = songSeconds(song.get(), c.position, c.row);
    const SongPlace at = songPlaceAt(*song, t);
    EXPECT_EQ(at.position, c.position);
    EXPECT_EQ(at.row, c.row);
    if (c.position == 0 && c.row == 0) continue;
    const SongPlace before = songPlaceAt(*song, std::nextafter(t, 0.0f));
    const int rows = c.row > 0 ? c.row - 1 : song->rowsPerPosition[c.position - 1] - 1;
    EXPECT_EQ(before.position, c.row > 0 ? c.position : c.position - 1);
    EXPECT_EQ(before.row, rows);
  }
  // Past the last position the rows run on in it, as the tail plays.
  EXPECT_EQ(songPlaceAt(*song, 1000.0f).position, song->positionCount - 1);
}

// The sheet's labels tell its frames apart: as many decimals as the frame step needs.
TEST(SongPlace, LabelsKeepTheDecimalsOfTheFrameStep) {
  SongPtr song(createSong(kBuiltinSong));
  unpackSong(song.get());
  const struct {
    double from, fps;
    int k;
    const char* label;
  } cases[] = {
      {0, 0.25, 1, "4.0 s p0 r"}, {0, 4, 1, "0.25 s p0 r"}, {0, 4, 3, "0.75 s p0 r"},
      {0.5, 2, 1, "1.0 s p0 r"},  {0, 3, 1, "0.333 s p0 r"}, {0.05, 1, 0, "0.05 s p0 r"},
  };
  for (const auto& c : cases) {
    const float t = static_cast<float>(c.from + c.k / c.fps);
    EXPECT_EQ(placeLabel(*song, t, timeDecimals(c.from, c.fps)).rfind(c.label, 0), 0u)
        << c.from << " + " << c.k << " / " << c.fps << ": " << placeLabel(*song, t, timeDecimals(c.from, c.fps));
  }
}

}  // namespace
