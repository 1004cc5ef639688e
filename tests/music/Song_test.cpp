#include "music/Song.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "music/SongTestSupport.h"

namespace {

constexpr float kRowSeconds = 4793.47802734375f / 44100.0f;

TEST(Song, UnpackPreparesCursorsAndAbsoluteRows) {
  auto fixture = unpackedSong(twoPositionSong("pattern 1\n0 C-4:1\n2 C-4:off\n3 D-4:1\nend\n"
                                              "pattern 2\n1 E-4:1 set:1.2.1=3\nend\n"));
  Song* song = fixture->song;
  EXPECT_EQ(song->samplesPerRow, 4793.47802734375f);
  EXPECT_EQ(song->tempoValue, 138.0f);
  EXPECT_EQ(song->lastCursorTime, -1.0f);
  EXPECT_STREQ(song->progressText, "rendering pattern 00 / xx");
  EXPECT_EQ(song->patternStarts[0], 0);
  EXPECT_EQ(song->patternStarts[1], 0);
  EXPECT_EQ(song->patternStarts[2], 3);
  EXPECT_EQ(song->channelCursor[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(song->eventRows, song->eventRows + 6), (std::vector<uint8_t>{0, 2, 3, 1, 1, 1}));
  // The packed arrays stay untouched: unpacking works on the song's own copy of the rows.
  EXPECT_EQ(fixture->arrays.eventRows, (std::vector<uint8_t>{0, 2, 1, 1, 0, 0}));
}

TEST(Song, UnpackWrapsTheRunningRowSumAtEightBits) {
  CompiledSong arrays;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong(twoPositionSong("pattern 1\n0 C-4:1\n0 D-4:1\n0 E-4:1\nend\n"), "t", arrays, errors));
  arrays.eventRows = {200, 100, 0};
  Song* song = createSong(arrays.packed());
  unpackSong(song);
  EXPECT_EQ(std::vector<uint8_t>(song->eventRows, song->eventRows + 3), (std::vector<uint8_t>{200, 44, 44}));
  destroySong(song);
}

class LiveCursor : public testing::Test {
 protected:
  // Channel 0, position 0: note on at row 0, a parameter change and a note off at row 1,
  // a note on at row 3. Position 1: a note on at row 2.
  void SetUp() override {
    fixture_ = unpackedSong(twoPositionSong("pattern 1\n0 C-4:1\n1 set:1.2.1=-2 C-4:off\n3 D-4:1\nend\n"
                                            "pattern 2\n2 E-4:1\nend\n"));
    song_ = fixture_->song;
    rewindSong(song_);
  }
  std::unique_ptr<TestSong> fixture_;
  Song* song_ = nullptr;
};

TEST_F(LiveCursor, FollowsRowsAndSkipsParameterValueWords) {
  struct Step {
    float seconds;
    int position, row, cursor;
  };
  const Step steps[] = {
      {0.0f, 0, 0, 0},                      // no row crossed yet: no re-seek
      {0.5f * kRowSeconds, 0, 0, 0},
      {1.01f * kRowSeconds, 0, 1, 4},       // row 1 events: note on, parameter (two words), note off
      {2.5f * kRowSeconds, 0, 2, 4},
      {3.5f * kRowSeconds, 0, 3, 5},
      {4.2f * kRowSeconds, 1, 0, 5},        // pattern 2 starts at word 5
      {6.5f * kRowSeconds, 1, 2, 6},
      {8.5f * kRowSeconds, 2, 0, 0},        // past the last position: start of pattern 0
      {12.5f * kRowSeconds, 2, 4, 0},       // rows go on counting, the position stays
  };
  for (const Step& s : steps) {
    advanceSongCursor(song_, s.seconds);
    SCOPED_TRACE(s.seconds);
    EXPECT_EQ(song_->currentPosition, s.position);
    EXPECT_EQ(song_->currentRow, s.row);
    EXPECT_EQ(song_->channelCursor[0], s.cursor);
  }
}

TEST_F(LiveCursor, NeverMovesARowBack) {
  advanceSongCursor(song_, 2.5f * kRowSeconds);
  ASSERT_EQ(song_->currentRow, 2);
  float rowSamples = song_->rowSamples;
  advanceSongCursor(song_, 0.2f * kRowSeconds);
  EXPECT_EQ(song_->currentRow, 2);
  EXPECT_EQ(song_->currentPosition, 0);
  EXPECT_LT(song_->rowSamples, rowSamples);
  EXPECT_LT(song_->rowSamples, 0.0f);
  // Going forward again has to make up the lost samples before the next row starts.
  advanceSongCursor(song_, 2.5f * kRowSeconds);
  EXPECT_EQ(song_->currentRow, 2);
}

TEST_F(LiveCursor, RewindReturnsToTheSongStart) {
  advanceSongCursor(song_, 5.5f * kRowSeconds);
  rewindSong(song_);
  EXPECT_EQ(song_->currentPosition, 0);
  EXPECT_EQ(song_->currentRow, 0);
  EXPECT_EQ(song_->rowSamples, 0.0f);
  EXPECT_EQ(song_->lastCursorTime, 0.0f);
  EXPECT_EQ(song_->channelCursor[0], 0);
}

TEST(Song, LiveCursorPassesOverPositionsWithoutRows) {
  // Positions of 4, 0, 0 and 4 rows: the end of position 0 leads straight into position 3.
  CompiledSong arrays;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong("tempo 138\nmaster-gain 1\npositions 4 4 4 4\npatterns 3\nchannel 0\norder 1 1 1 2\nend\n"
                          "pattern 1\n0 C-4:1\nend\npattern 2\n0 D-4:1\nend\n",
                          "t", arrays, errors));
  arrays.rowsPerPosition = {4, 0, 0, 4};
  Song* song = createSong(arrays.packed());
  unpackSong(song);
  rewindSong(song);
  advanceSongCursor(song, 4.5f * kRowSeconds);
  EXPECT_EQ(song->currentPosition, 3);
  EXPECT_EQ(song->currentRow, 0);
  EXPECT_EQ(song->channelCursor[0], 2);  // past pattern 2's note at row 0
  advanceSongCursor(song, 8.5f * kRowSeconds);
  EXPECT_EQ(song->currentPosition, 4);
  EXPECT_EQ(song->currentRow, 0);
  destroySong(song);
}

TEST(Song, SongSecondsCountsRowsOfEarlierPositions) {
  auto fixture = unpackedSong(twoPositionSong("", 16));
  EXPECT_EQ(songSeconds(fixture->song, 0, 0), 0.0f);
  EXPECT_EQ(songSeconds(fixture->song, 1, 8), 24.0f * 4793.47802734375f / 44100.0f);
}

TEST(Song, LiveCursorStepsOverAParameterChangeAsTwoWords) {
  // The value 1.0 (0x3F800000) has bit 27 set and looks like a note off in bits 16-23;
  // it is still only the second word of the change at row 1.
  auto fixture = unpackedSong(twoPositionSong("pattern 1\n1 set:1.2.1=1\n2 D-4:1\nend\n"));
  Song* song = fixture->song;
  rewindSong(song);
  advanceSongCursor(song, 1.5f * kRowSeconds);
  EXPECT_EQ(song->currentRow, 1);
  EXPECT_EQ(song->channelCursor[0], 2);  // before the note of row 2, which has not played
  advanceSongCursor(song, 2.5f * kRowSeconds);
  EXPECT_EQ(song->channelCursor[0], 3);
}

TEST(Song, SongSecondsRoundsProductAndQuotientToSinglePrecision) {
  // Rows x samplesPerRow rounded to float, then / 44100 rounded to float. One rounding of
  // the double result at the end differs at most of these places.
  auto fixture = unpackedSong(twoPositionSong("", 256));
  struct Case {
    int position, row;
    uint32_t bits;
  } cases[] = {{0, 0, 0}, {0, 7, 0x3F42C859u}, {0, 63, 0x40DB2164u}, {1, 8, 0x41E590B2u}, {2, 0, 0x425E9BD3u}};
  for (const Case& c : cases) {
    float seconds = songSeconds(fixture->song, c.position, c.row);
    uint32_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    EXPECT_EQ(bits, c.bits) << c.position << ", " << c.row;
  }
}

TEST(Song, OutputSampleScalesClipsAndTruncates) {
  const float gain = 0.7178580164909363f;
  struct Case {
    float mix, gain;
    int16_t sample;
  } cases[] = {
      {0.5f, gain, 11761},    // 0.5 x gain x 32767 = 11761.03
      {-0.5f, gain, -11761},  // truncation toward zero, also below 0
      {1.0f / gain, gain, 32767},
      {2.0f, gain, 32767},
      {-2.0f, gain, -32767},
      {1.0f, 1.0f, 32767},
      {-1.0f, 1.0f, -32767},
      {0.0f, gain, 0},
      {1e30f, gain, 32767},  // finite: clipped
  };
  for (const Case& c : cases) EXPECT_EQ(songOutputSample(c.mix, c.gain), c.sample) << c.mix;
  // No number, or infinite: silence, not full scale, and counted.
  int64_t nonFinite = 0;
  for (float mix : {NAN, INFINITY, -INFINITY}) EXPECT_EQ(songOutputSample(mix, gain, &nonFinite), 0) << mix;
  EXPECT_EQ(nonFinite, 3);
}

}  // namespace
