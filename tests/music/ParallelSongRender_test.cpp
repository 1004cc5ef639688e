#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "contentc/TextFile.h"
#include "music/ParallelSongRender.h"
#include "music/SongRenderer.h"
#include "music/SongTestSupport.h"
#include "synth/SignalBuffer.h"

namespace {

CompiledSong compiledFixture(const std::string& name) {
  std::string text;
  readTextFile(SILLOW_TEST_DATA_DIR "/songs/" + name, &text);
  CompiledSong arrays;
  std::vector<std::string> errors;
  EXPECT_TRUE(compileSong(text, name, arrays, errors)) << (errors.empty() ? std::string() : errors.front());
  return arrays;
}

class ParallelSongRender : public testing::TestWithParam<const char*> {};

// Every thread count gives the sequential render's bytes, progress messages and buffer seeds.
TEST_P(ParallelSongRender, MatchesTheSequentialRender) {
  CompiledSong arrays = compiledFixture(GetParam());
  const SongRenderResult sequential = renderedSong(arrays.packed(), 1);
  ASSERT_FALSE(sequential.samples.empty());
  for (int threads : {2, 4, songRenderThreads()}) {
    SCOPED_TRACE(threads);
    const SongRenderResult parallel = renderedSong(arrays.packed(), threads);
    EXPECT_TRUE(parallel.samples == sequential.samples);
    EXPECT_EQ(parallel.messages, sequential.messages);
    EXPECT_EQ(parallel.nextBufferSeed, sequential.nextBufferSeed);
  }
}

// The parallel render keeps the buffer seeds in order only because every seed is drawn
// while the instruments are built: rendering the blocks draws none.
TEST_P(ParallelSongRender, BlocksDrawNoBufferSeeds) {
  CompiledSong arrays = compiledFixture(GetParam());
  restartBufferSeeds();
  SongPtr song(createSong(arrays.packed()));
  unpackSong(song.get());
  song->instruments = buildSongInstruments(song.get());
  SignalBuffer mix;  // as renderSong makes it
  const uint32_t afterBuilding = SignalBuffer().noiseSeed;
  EXPECT_EQ(renderedSong(arrays.packed(), 1).nextBufferSeed, afterBuilding);
}

// A stop request (Ctrl+C while loading) ends the parallel render after the chunks its threads
// hold: the soundtrack is the full render's up to there and silent after, and no cache is
// written. The note sounds through 64 long positions, far longer than a stop takes to arrive.
TEST(ParallelSongRenderStop, StopRequestCutsTheRenderShortAndWritesNoCache) {
  std::string positions = "positions", order = "order";
  for (int p = 0; p < 64; ++p) {
    positions += " 32";
    order += " 1";
  }
  const std::string text = "tempo 138\nmaster-gain 0.717858\n" + positions + "\npatterns 2\nchannel 0\n" + order +
                           "\nvoice\n  0 Oscillator waveform=1\n  1 ASDRGain in0=0 sustainLevel=-6\n"
                           "  32 Mixer1 in0=1\ninstrument\n  0 VoiceMix\n  29 Pan in0=0\nend\n"
                           "pattern 1\n  0 C-4:100\nend\n";
  CompiledSong arrays;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong(text, "long.song", arrays, errors)) << errors.front();
  const std::vector<int16_t> full = renderedSong(arrays.packed(), 2).samples;

  const std::string path = testing::TempDir() + "stopped-music.dat";
  std::remove(path.c_str());
  restartBufferSeeds();
  SongPtr song(createSong(arrays.packed()));
  unpackSong(song.get());
  gSongStop = [] { return true; };
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  renderSongCached(song.get(), path.c_str(), 2);
  std::fesetround(mode);
  gSongStop = nullptr;

  const std::vector<int16_t> stopped(song->samples, song->samples + 2 * static_cast<size_t>(song->frameCount));
  ASSERT_EQ(stopped.size(), full.size());
  const auto cut = std::mismatch(stopped.begin(), stopped.end(), full.begin()).first;
  ASSERT_TRUE(cut != stopped.end()) << "the render went on to the end";
  EXPECT_TRUE(std::all_of(cut, stopped.end(), [](int16_t s) { return s == 0; })) << "sound after the cut";
  EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ParallelSongRender,
                         testing::Values("two-channels.song", "wavetable-note-banks.song"));

}  // namespace
