#include "music/SongSequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "music/SongTestSupport.h"

namespace {

// A channel player that records what the sequencer sends it, with the block number, and
// adds a fixed value into the mix.
struct RecordingPlayer {
  float songBeat = 0.0f;
  float beatsPerSecond = 2.3f;
  int block = 0;
  float mixValue = 0.0f;
  std::vector<std::string> log;

  void note(const std::string& text) { log.push_back(std::to_string(block) + " " + text); }
  void queueNoteOn(int n, int velocity) { note("on " + std::to_string(n) + " " + std::to_string(velocity)); }
  void queueNoteOff(int n) { note("off " + std::to_string(n)); }
  void queueParameter(int id, float value) { note("param " + std::to_string(id) + " " + std::to_string(value)); }
  void queueNodeCommand(const NodeCommand& c) {
    note("node " + std::to_string(c.section) + " " + std::to_string(c.action) + " " + std::to_string(c.typeCode) +
         " " + std::to_string(c.index) + " " + std::to_string(c.sourceOutput) + " " +
         std::to_string(c.targetIndex) + " " + std::to_string(c.targetInput));
  }
  void queueModulation(const ModulationCommand& c) {
    note("mod " + std::to_string(c.operation) + " " + std::to_string(c.targetId) + " " +
         std::to_string(c.sourceId) + " " + std::to_string(c.amount));
  }
  void renderBlock(SignalBuffer& mix) {
    for (int j = 0; j < 256; ++j) {
      mix.channel[0][j] += mixValue;
      mix.channel[1][j] -= mixValue;
    }
    ++block;
  }
};

std::vector<std::string> progress;
void recordProgress(const char* text) { progress.push_back(text); }

class BlockRenderer : public testing::Test {
 protected:
  void render(const std::string& text, std::vector<RecordingPlayer>& players) {
    fixture_ = unpackedSong(text);
    std::vector<RecordingPlayer*> pointers;
    for (RecordingPlayer& p : players) pointers.push_back(&p);
    SignalBuffer mix;
    mix.init(2, 256);
    progress.clear();
    gSongProgress = recordProgress;
    renderSongBlocks(fixture_->song, pointers.data(), mix);
    gSongProgress = nullptr;
  }
  std::unique_ptr<TestSong> fixture_;
};

TEST_F(BlockRenderer, FullSongLengthEndsWithAPartialSilentBlock) {
  // Six positions of 256 rows at tempo 138, as the show's song.
  std::string text =
      "tempo 138\nmaster-gain 0.717858\npositions 256 256 256 256 256 256\npatterns 2\n"
      "channel 0\norder 1 1 1 1 1 1\nend\npattern 1\n0 C-4:1\nend\n";
  std::vector<RecordingPlayer> players(1);
  players[0].mixValue = 0.25f;
  render(text, players);
  Song* song = fixture_->song;
  ASSERT_EQ(song->frameCount, 7803782);
  EXPECT_EQ(players[0].block, 30483);
  int16_t expected = songOutputSample(0.25f, song->masterGain);
  EXPECT_EQ(song->samples[2 * (7803782 - 135)], expected);
  EXPECT_EQ(song->samples[2 * (7803782 - 135) + 1], -expected);
  for (int frame = 7803782 - 134; frame < 7803782; ++frame) {
    ASSERT_EQ(song->samples[2 * frame], 0) << frame;
    ASSERT_EQ(song->samples[2 * frame + 1], 0) << frame;
  }
  // One note per position, dispatched in the block where the position starts.
  ASSERT_EQ(players[0].log.size(), 6u);
  EXPECT_EQ(players[0].log[0], "0 on 60 1");
  EXPECT_EQ(players[0].log[1], "4793 on 60 1");  // row 256 starts at frame 1227130.4, in block 4793
  EXPECT_EQ(progress.front(), "rendering pattern 00 / 06");
  EXPECT_EQ(progress.back(), "rendering pattern 06 / 06");
  EXPECT_EQ(progress.size(), 7u);
  // songBeat grows by beatsPerSecond x 256 / 44100 per block (summed in single precision).
  EXPECT_NEAR(players[0].songBeat, 30483 * 2.3 * 0.00580498855561018, 0.5);
}

TEST_F(BlockRenderer, DispatchesEachRowInTheBlockThatContainsItsStart) {
  std::vector<RecordingPlayer> players(2);
  render(twoPositionSong("pattern 1\n0 C-4:100\n1 D-4:90 C-4:off\n2 set:1.22.1=-0.5\n"
                         "3 word:0x00AA0000 word:0x00913C40 word:0x00813C00 E-4:1\nend\n"
                         "pattern 2\n0 F-4:2\nend\n"),
         players);
  const std::vector<std::string> expected = {
      "0 on 60 100",
      "18 on 62 90",  // row 1 starts at frame 4793.5: block 18 holds frames 4608-4863
      "18 off 60",
      "37 param 1022010 -0.500000",  // row 2 at 9586.9: block 37 (9472-9727)
      "56 on 64 1",                  // the no-op words are skipped: only 0x90 and 0x80 are notes
      "74 on 65 2",                  // position 1, row 0 at 19173.9: block 74 (18944-19199)
  };
  EXPECT_EQ(players[0].log, expected);
  EXPECT_TRUE(players[1].log.empty());  // the one channel's order list, read as channel 0 only
}

TEST_F(BlockRenderer, RowWhoseStartIsTheBlockEndStepsOneBlockLater) {
  // At tempos 125 and 150 a row lasts a whole number of samples, so some rows start exactly
  // where a block ends: that block has not passed the row start yet.
  struct Case {
    int tempo;
    float samplesPerRow;
    int row, block;
  } cases[] = {
      {125, 5292.0f, 63, 1302},  // 63 x 5292 = 333396, inside block 1302
      {125, 5292.0f, 64, 1323},  // 64 x 5292 = 338688 = 1323 x 256
      {150, 4410.0f, 127, 2187},
      {150, 4410.0f, 128, 2205},  // 128 x 4410 = 564480 = 2205 x 256
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tempo) + " row " + std::to_string(c.row));
    std::vector<RecordingPlayer> players(1);
    render("tempo " + std::to_string(c.tempo) + "\nmaster-gain 1\npositions 256\npatterns 2\nchannel 0\norder 1\nend\n" +
               "pattern 1\n" + std::to_string(c.row) + " C-4:1\nend\n",
           players);
    ASSERT_EQ(fixture_->song->samplesPerRow, c.samplesPerRow);
    EXPECT_EQ(players[0].log, std::vector<std::string>{std::to_string(c.block) + " on 60 1"});
  }
}

TEST_F(BlockRenderer, LengthOfWholeBlocksLeavesTheLastBlockSilent) {
  // Two rows at tempo 125: 2 x 5292 + 441000 = 451584 frames, exactly 1764 blocks. The loop
  // renders the 1763 blocks whose end lies below the length; the last block stays zero.
  std::vector<RecordingPlayer> players(1);
  players[0].mixValue = 0.25f;
  render("tempo 125\nmaster-gain 1\npositions 2\npatterns 1\nchannel 0\norder 0\nend\n", players);
  Song* song = fixture_->song;
  ASSERT_EQ(song->frameCount, 451584);
  EXPECT_EQ(players[0].block, 1763);
  EXPECT_EQ(song->samples[2 * (451584 - 257)], songOutputSample(0.25f, 1.0f));
  for (int frame = 451584 - 256; frame < 451584; ++frame) ASSERT_EQ(song->samples[2 * frame], 0) << frame;
}

TEST_F(BlockRenderer, DispatchesEventsOfPassedRowsAtTheNextBlock) {
  // Stored rows 2 and then 1 (the difference 255 wraps): at row 2 both are due, in stored order.
  CompiledSong arrays;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong(twoPositionSong("pattern 1\n0 C-4:1 D-4:2\nend\n"), "t", arrays, errors));
  arrays.eventRows = {2, 255};
  Song* song = createSong(arrays.packed());
  unpackSong(song);
  RecordingPlayer player;
  RecordingPlayer* players[] = {&player};
  SignalBuffer mix;
  mix.init(2, 256);
  renderSongBlocks(song, players, mix);
  EXPECT_EQ(player.log, (std::vector<std::string>{"37 on 60 1", "37 on 62 2"}));
  destroySong(song);
}

// A mix that is no number is silence, not full scale, and every such sample is counted.
TEST_F(BlockRenderer, WritesNonFiniteMixAsSilenceAndCountsIt) {
  std::vector<RecordingPlayer> players(1);
  players[0].mixValue = NAN;
  render(twoPositionSong("", 1), players);
  Song* song = fixture_->song;
  const int blocks = players[0].block;
  EXPECT_EQ(song->nonFiniteSamples, 2LL * 256 * blocks);
  for (int frame = 0; frame < 256 * blocks; frame += 997) {
    ASSERT_EQ(song->samples[2 * frame], 0) << frame;
    ASSERT_EQ(song->samples[2 * frame + 1], 0) << frame;
  }
}

TEST_F(BlockRenderer, ClipsTheScaledMix) {
  struct Case {
    float mix;
    int16_t left, right;
  } cases[] = {{0.5f, 11761, -11761}, {1.0f / 0.7178580164909363f, 32767, -32767}, {3.0f, 32767, -32767}};
  for (const Case& c : cases) {
    std::vector<RecordingPlayer> players(1);
    players[0].mixValue = c.mix;
    render(twoPositionSong("", 1), players);
    EXPECT_EQ(fixture_->song->samples[0], c.left) << c.mix;
    EXPECT_EQ(fixture_->song->samples[1], c.right) << c.mix;
  }
}

TEST(SongInstruments, QueuesCreationThenWiringInRecordWalkOrder) {
  auto fixture = unpackedSong(
      "tempo 138\nmaster-gain 1\npositions 4\npatterns 1\n"
      "channel 0\norder 0\nvoice\n 0 Oscillator coarse=7\n 32 Filter in0=0 cutoff=3\ninstrument\n 0 VoiceMix\n"
      " 0 params p2=4\nmodulation\n 3 LFO\n 17 Gain in0=3 gain=2 route=0.32.2:0.5 route=1.0.1:-1\n"
      "settings playMode=1\nend\n"
      "channel 1\norder 0\ninstrument\n 0 VoiceMix\n 29 Reverb\nend\n");
  std::vector<RecordingPlayer> players(2);
  RecordingPlayer* pointers[] = {&players[0], &players[1]};
  queueSongInstruments(fixture->song, pointers);
  const std::vector<std::string> channel0 = {
      "0 node 0 4 0 0 0 0 0",  "0 node 0 4 1 32 0 0 0",  "0 node 1 4 4 0 0 0 0",
      "0 node 2 4 0 3 0 0 0",  "0 node 2 4 10 17 0 0 0",  // creation pass, type-255 records skipped
      "0 param 10 0.000000",   "0 param 20 7.000000",     "0 node 0 8 0 0 0 32 0",
      "0 param 32010 0.000000", "0 param 32020 0.000000", "0 param 32030 3.000000",
      "0 param 1000010 0.000000", "0 param 1000020 4.000000",  // the parameters-only record
      "0 node 2 8 0 3 0 17 0", "0 param 2017010 2.000000",
      "0 mod 1 32002 2017000 0.500000", "0 mod 1 1000001 2017000 -1.000000",
      "0 param 3000010 1.000000",
  };
  EXPECT_EQ(players[0].log, channel0);
  EXPECT_EQ(players[1].log, (std::vector<std::string>{"0 node 1 4 4 0 0 0 0", "0 node 1 4 12 29 0 0 0"}));
}

}  // namespace
