#include "scene/anim/ZSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/ZPlayer.h"
#include "music/SongTestSupport.h"

namespace {

constexpr float kRowSeconds = 4793.47802734375f / 44100.0f;

// Channel 0 plays pattern 1 then 2, channel 1 pattern 2 twice; four rows per position.
//   pattern 1: row 0 note on 60, row 1 a parameter change with a negative value,
//              row 2 note off 60 then note on 62
//   pattern 2: row 1 note on 64, row 2 a parameter change with a positive value
const char* kSong =
    "tempo 138\nmaster-gain 0.717858\npositions 4 4\npatterns 3\n"
    "channel 0\norder 1 2\nend\nchannel 1\norder 2 2\nend\n"
    "pattern 1\n0 C-4:100\n1 set:1.22.1=-3.5\n2 C-4:off D-4:90\nend\n"
    "pattern 2\n1 E-4:80\n2 set:1.22.1=3.5\nend\n";

class SyncNodes : public testing::Test {
 protected:
  void SetUp() override {
    fixture_ = unpackedSong(kSong);
    gSong = fixture_->song;
    rewindSong(gSong);
    gPlayer = &player_;
  }
  void TearDown() override {
    gSong = nullptr;
    gPlayer = nullptr;
  }
  float eventAge(int channel, int filter) {
    ZSyncEvent node;
    node.params[0]->intValue = channel;
    node.params[1]->intValue = filter;
    node.evaluate();
    EXPECT_EQ(node.out.kind, kOutputScalar);
    return node.out.scalar;
  }
  float syncTime(int type, int position, int row, float showTime) {
    ZSyncTime node(type);
    node.params[0]->intValue = position;
    node.params[1]->intValue = row;
    player_.showTime = showTime;
    node.evaluate();
    return node.out.scalar;
  }
  std::unique_ptr<TestSong> fixture_;
  ZPlayer player_;
};

TEST_F(SyncNodes, EventAgeCountsRowsBackToTheLastMatchingNote) {
  struct Case {
    float cursorRows;  // playback time in rows
    int channel, filter;
    float ageRows;     // expected age in rows; 0 means none (1000 s)
  } cases[] = {
      {0.9f, 0, 2, 0},      // no row crossed yet: the cursor has not reached row 0's note
      {1.5f, 0, 0, 1.5f},   // note on at row 0; the parameter change is not a note
      {1.5f, 0, 1, 0},      // no note end before the cursor, and no earlier position
      {1.5f, 0, 2, 1.5f},
      {2.25f, 0, 0, 0.25f},  // a note on the current row: age = rowSamples / 44100
      {2.25f, 0, 1, 0.25f},
      {2.75f, 0, 2, 0.75f},
      {4.5f, 0, 0, 2.5f},   // position 1 has nothing yet: back into position 0, row 2
      {5.5f, 0, 0, 0.5f},
      {5.5f, 0, 1, 3.5f},
      {5.5f, 1, 0, 0.5f},
      {6.5f, 0, 1, 4.5f},   // the positive value word is no note end
      {9.5f, 0, 0, 4.5f},   // past the last position the ages keep growing
      {1.5f, 7, 2, 0},      // a channel the song does not have
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursorRows << " rows, channel " << c.channel << ", filter " << c.filter);
    rewindSong(gSong);
    advanceSongCursor(gSong, c.cursorRows * kRowSeconds);
    float age = eventAge(c.channel, c.filter);
    if (c.ageRows == 0) {
      EXPECT_EQ(age, 1000.0f);
    } else {
      EXPECT_NEAR(age, c.ageRows * kRowSeconds, 2e-6f);
    }
  }
}

TEST_F(SyncNodes, EventAgeGrowsSmoothlyWithinTheRow) {
  advanceSongCursor(gSong, 2.1f * kRowSeconds);
  float early = eventAge(0, 2);
  advanceSongCursor(gSong, 2.6f * kRowSeconds);
  float late = eventAge(0, 2);
  EXPECT_EQ(gSong->currentRow, 2);
  EXPECT_NEAR(late - early, 0.5f * kRowSeconds, 2e-6f);
  EXPECT_EQ(late, gSong->rowSamples / 44100.0f);
}

TEST_F(SyncNodes, SyncTimeComparesTheShowTimeWithASongPlace) {
  float place = 6 * 4793.47802734375f / 44100.0f;  // position 1, row 2
  EXPECT_EQ(syncTime(171, 0, 0, 0.0f), 1.0f);
  EXPECT_EQ(syncTime(171, 1, 2, place - 0.001f), 0.0f);
  EXPECT_EQ(syncTime(171, 1, 2, place), 1.0f);
  EXPECT_EQ(syncTime(171, 1, 2, NAN), 0.0f);
  EXPECT_EQ(syncTime(172, 1, 2, 0.0f), place);
  EXPECT_LT(syncTime(173, 1, 2, place - 0.001f), 0.0f);
  EXPECT_EQ(syncTime(173, 1, 2, place), 0.0f);
  EXPECT_GT(syncTime(173, 1, 2, place + 0.001f), 0.0f);
  // Seven rows in: 7 x samplesPerRow and then / 44100, each rounded to float.
  float seventhRow = syncTime(172, 1, 3, 0.0f);
  uint32_t bits;
  std::memcpy(&bits, &seventhRow, sizeof bits);
  EXPECT_EQ(bits, 0x3F42C859u);
}

}  // namespace
