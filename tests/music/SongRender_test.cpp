#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <fstream>

#include "contentc/TextFile.h"
#include "music/SongTestSupport.h"
#include "synth/SignalBuffer.h"

namespace {

// Renders the two-channel fixture as the show does, with float rounding toward zero and
// the buffer noise seeds starting where a fresh process starts them.
uint64_t renderFixture(int* frameCount) {
  restartBufferSeeds();
  std::string text;
  readTextFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song", &text);
  auto fixture = unpackedSong(text);
  int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  renderSong(fixture->song);
  std::fesetround(mode);
  *frameCount = fixture->song->frameCount;
  return fnv1a(fixture->song->samples, 2 * static_cast<size_t>(fixture->song->frameCount));
}

TEST(SongRender, SoundtrackIsAPureFunctionOfTheSong) {
  int frames = 0, framesAgain = 0;
  uint64_t first = renderFixture(&frames);
  uint64_t second = renderFixture(&framesAgain);
  EXPECT_EQ(frames, static_cast<int>(32 * 4793.47802734375 + 441000));
  EXPECT_EQ(framesAgain, frames);
  EXPECT_EQ(first, second);
}

// The held hash changes whenever the synthesizer's output changes; a deliberate change
// writes the new value into tests/data/songs/two-channels.hash.
TEST(SongRender, FixtureRenderMatchesTheHeldHash) {
  std::ifstream in(SILLOW_TEST_DATA_DIR "/songs/two-channels.hash");
  std::string held;
  in >> held;
  int frames = 0;
  char actual[24];
  std::snprintf(actual, sizeof actual, "%016llx", static_cast<unsigned long long>(renderFixture(&frames)));
  EXPECT_EQ(held, actual) << "the two-channel fixture renders differently; if the synthesizer changed on purpose, "
                             "write "
                          << actual << " into tests/data/songs/two-channels.hash";
}

TEST(SongRender, ReportsProgressThroughTheHook) {
  static std::vector<std::string> messages;
  messages.clear();
  gSongProgress = [](const char* text) { messages.push_back(text); };
  auto fixture = unpackedSong(twoPositionSong("", 4));
  renderSong(fixture->song);
  gSongProgress = nullptr;
  const std::vector<std::string> expected = {"init instruments", "generating wavetables",
                                             "rendering pattern 00 / 02", "rendering pattern 01 / 02",
                                             "rendering pattern 02 / 02"};
  EXPECT_EQ(messages, expected);
}

}  // namespace
