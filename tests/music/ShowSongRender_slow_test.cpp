#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "music/PackedSong.h"
#include "music/SongTestSupport.h"

namespace {

// The soundtrack, compiled from content/show.song, as the show renders it. The held hash changes whenever content/show.song
// or the synthesizer's output changes; whoever changes either on purpose writes the new
// value into tests/data/songs/show.hash.
TEST(ShowSongRender, SoundtrackMatchesTheHeldHash) {
  SongRenderResult render = renderedSong(kBuiltinSong, 1);
  EXPECT_EQ(render.samples.size(), 2u * 7803782u);
  std::ifstream in(SILLOW_TEST_DATA_DIR "/songs/show.hash");
  std::string held;
  in >> held;
  char actual[24];
  std::snprintf(actual, sizeof actual, "%016llx",
                static_cast<unsigned long long>(fnv1a(render.samples.data(), render.samples.size())));
  EXPECT_EQ(held, actual) << "the soundtrack renders differently; if content/show.song or the synthesizer "
                             "changed on purpose, write "
                          << actual << " into tests/data/songs/show.hash";
}

}  // namespace
