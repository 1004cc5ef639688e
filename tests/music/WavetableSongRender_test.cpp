#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "contentc/TextFile.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "music/SongTestSupport.h"
#include "synth/Instrument.h"
#include "synth/Voice.h"
#include "synth/WavetableOscillator.h"

namespace {

// Two channels with note-bank wavetables, one of which is made again halfway through.
std::unique_ptr<TestSong> noteBankSong() {
  std::string text;
  readTextFile(SILLOW_TEST_DATA_DIR "/songs/wavetable-note-banks.song", &text);
  return unpackedSong(text);
}

WavetableBank* noteBankOf(Instrument* instrument) {
  auto* oscillator = dynamic_cast<WavetableOscillator*>(instrument->voices[0]->audioGraph.slots[0]);
  return oscillator ? oscillator->noteBank : nullptr;
}

// Renders the song as the show does (rounding toward zero) and hashes the samples. With
// `waitForWorkers` every note table is made before the first block, so no fetch ever
// waits; otherwise the render asks for tables while the workers are still at work.
uint64_t renderHash(bool waitForWorkers) {
  auto fixture = noteBankSong();
  Song* song = fixture->song;
  std::fesetround(FE_TOWARDZERO);
  Instrument** instruments = buildSongInstruments(song);
  if (waitForWorkers) {
    for (int c = 0; c < song->channelCount; ++c)
      while (noteBankOf(instruments[c])->worker().running()) std::this_thread::yield();
  }
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  renderSongBlocks(song, instruments, mix);
  uint64_t hash = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(song->samples);
  for (size_t i = 0; i < 4 * static_cast<size_t>(song->frameCount); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  int16_t peak = 0;
  for (int i = 0; i < 2 * song->frameCount; ++i) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(song->samples[i])));
  for (int c = 0; c < song->channelCount; ++c) delete instruments[c];  // joins the workers
  delete[] instruments;
  return peak > 3000 ? hash : 0;
}

// Each render runs in a child forked from this process, so that every run starts from the
// same program state (the buffer noise seeds are drawn from one program-wide sequence).
uint64_t renderInChild(bool waitForWorkers) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return 0;
  pid_t child = fork();
  if (child == 0) {
    uint64_t hash = renderHash(waitForWorkers);
    ssize_t written = write(pipeEnds[1], &hash, sizeof hash);
    _exit(written == sizeof hash ? 0 : 1);
  }
  close(pipeEnds[1]);
  uint64_t hash = 0;
  if (read(pipeEnds[0], &hash, sizeof hash) != sizeof hash) hash = 0;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return hash;
}

TEST(WavetableSongRender, SameBytesWhateverTheWorkersTiming) {
  const uint64_t first = renderInChild(false);
  ASSERT_NE(first, 0u) << "the render failed or stayed quiet";
  EXPECT_EQ(renderInChild(false), first);
  EXPECT_EQ(renderInChild(true), first);
}

// The show never stops its workers: the process ends while they may still be making
// tables that nothing will read. It must end cleanly (also under AddressSanitizer, whose
// leak check runs at exit).
TEST(WavetableSongRenderDeathTest, ProcessExitsCleanlyWhileAWorkerIsGenerating) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto fixture = noteBankSong();
        std::fesetround(FE_TOWARDZERO);
        Instrument** instruments = buildSongInstruments(fixture->song);
        SignalBuffer mix;
        mix.init(2, kSongBlockFrames);
        instruments[0]->queueNoteOn(60, 100);
        int16_t out[2 * kSongBlockFrames];
        renderMixedBlock(instruments, fixture->song->channelCount, mix, 1.0f, out);
        std::exit(noteBankOf(instruments[1])->worker().running() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
