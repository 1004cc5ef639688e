#include "MidiRoundTrip.h"

#include <cstdio>
#include <fstream>

#include "music/SongTestSupport.h"

namespace {

// The song brought back from MIDI renders the soundtrack's held hash, sample for sample.
TEST(MidiRoundTrip, TheShowSongComesBackRenderingTheSameSamples) {
  MidiRoundTrip trip = showSongRoundTrip();
  SongRenderResult render = renderedSong(trip.back.packed(), 0);
  std::ifstream in(SILLOW_TEST_DATA_DIR "/songs/show.hash");
  std::string held;
  in >> held;
  char actual[24];
  std::snprintf(actual, sizeof actual, "%016llx",
                static_cast<unsigned long long>(fnv1a(render.samples.data(), render.samples.size())));
  EXPECT_EQ(actual, held);
}

}  // namespace
