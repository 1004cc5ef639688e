#include <gtest/gtest.h>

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
  Song* song = createSong(arrays.packed());
  unpackSong(song);
  buildSongInstruments(song);
  SignalBuffer mix;  // as renderSong makes it
  const uint32_t afterBuilding = SignalBuffer().noiseSeed;
  EXPECT_EQ(renderedSong(arrays.packed(), 1).nextBufferSeed, afterBuilding);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ParallelSongRender,
                         testing::Values("two-channels.song", "wavetable-note-banks.song"));

}  // namespace
