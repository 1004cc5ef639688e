// sillow-tool bench-audio: times the soundtrack render without writing it. The render on
// the chosen threads comes first, as in a fresh show; then one thread renders it again with
// each instrument's blocks timed alone, which gives the speed-up and the slowest instrument.

#include <CLI/CLI.hpp>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ContentSources.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "music/ParallelSongRender.h"
#include "music/Song.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "synth/Instrument.h"
#include "synth/SignalBuffer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A channel player that passes everything to its instrument and adds up the time of its blocks.
struct TimedInstrument {
  explicit TimedInstrument(Instrument* i) : instrument(i), songBeat(i->songBeat), beatsPerSecond(i->beatsPerSecond) {}
  void queueNoteOn(int note, int velocity) { instrument->queueNoteOn(note, velocity); }
  void queueNoteOff(int note) { instrument->queueNoteOff(note); }
  void queueParameter(int id, float value) { instrument->queueParameter(id, value); }
  void renderBlock(SignalBuffer& mix) {
    Clock::time_point start = Clock::now();
    instrument->renderBlock(mix);
    seconds += secondsSince(start);
  }

  Instrument* instrument;
  // These two refer to the instrument's own fields, so whatever the block loop writes through the
  // player reaches the instrument directly.
  float& songBeat;
  float& beatsPerSecond;
  double seconds = 0.0;
};

// The first progress message of the block loop ends the building of the instruments.
Clock::time_point gBlocksStart;
// The 20 characters compared include the number, so "rendering pattern 01" does not match. If
// pattern 00 is reported more than once, the last report counts.
void markBlocksStart(const char* message) {
  if (std::strncmp(message, "rendering pattern 00", 20) == 0) gBlocksStart = Clock::now();
}

// total includes building, and the time of the blocks is the difference of the two. The song is
// kept so that the samples of two renders can be compared afterwards.
struct Timing {
  double total = 0.0;
  double building = 0.0;
  Song* song = nullptr;
};

// Creating and unpacking the song stay outside the measured time. With alone null the normal
// renderSong runs on the given threads. Otherwise the same work is done by hand on this thread,
// with a timing wrapper around each instrument, and threads is not used.
Timing timedRender(const PackedSong& packed, int threads, std::vector<TimedInstrument>* alone) {
  // Both renders have to start from the same seeds, or their samples could not be expected to
  // match byte for byte in runBenchAudio.
  restartBufferSeeds();
  Timing timing;
  timing.song = createSong(packed);
  unpackSong(timing.song);
  gSongProgress = markBlocksStart;
  const Clock::time_point start = Clock::now();
  if (alone) {
    Instrument** instruments = buildSongInstruments(timing.song);
    for (int c = 0; c < timing.song->channelCount; ++c) alone->emplace_back(instruments[c]);
    std::vector<TimedInstrument*> players;
    // The pointers are taken only after the vector has its final size: a later emplace_back could
    // move the elements and leave them dangling.
    for (TimedInstrument& player : *alone) players.push_back(&player);
    SignalBuffer mix;
    mix.init(2, kSongBlockFrames);
    renderSongBlocks(timing.song, players.data(), mix);
  } else {
    renderSong(timing.song, threads);
  }
  timing.total = secondsSince(start);
  // gBlocksStart was set by the progress hook during the render, so this is the time from the
  // start up to the first block.
  timing.building = std::chrono::duration<double>(gBlocksStart - start).count();
  gSongProgress = nullptr;
  return timing;
}

// The last figure divides the length of the audio by the total: 180 s of audio rendered in 9 s
// prints 20.0 x.
void printTiming(const char* label, const Timing& timing, double audioSeconds) {
  std::printf("%-11s %7.3f s (instruments and wavetables %.3f s, blocks %.3f s), %6.1f x real time\n", label,
              timing.total, timing.building, timing.total - timing.building, audioSeconds / timing.total);
}

struct BenchAudioOptions {
  ContentSources content;
  int threads = 0;
} gOptions;

void defineBenchAudio(CLI::App& app) {
  addThreadsOption(app, gOptions.threads);
  gOptions.content.addOptions(app, false, true);
}

int runBenchAudio();

const ToolCommand command("bench-audio", "time the soundtrack render, in all and per instrument",
                          "[--threads N] [--song FILE]",
                          "Renders the song as the show does without writing it, on the threads given (default:\n"
                          "one per processor), then once more on one thread with each instrument's blocks timed.\n"
                          "Prints both totals, the real-time factor, the speed-up and each instrument's time.\n",
                          defineBenchAudio, runBenchAudio);

int runBenchAudio() {
  if (!gOptions.content.compile()) return 1;
  const PackedSong packed = gOptions.content.song();
  // Zero threads means the default, which is settled here so that the label shows the real number.
  const int threads = gOptions.threads > 0 ? gOptions.threads : songRenderThreads();

  std::fesetround(FE_TOWARDZERO);  // the show renders with truncating float rounding
  Timing parallel;
  // With a single thread this render is left out and parallel keeps its null song, so each later
  // use of it is also under threads > 1.
  if (threads > 1) parallel = timedRender(packed, threads, nullptr);
  std::vector<TimedInstrument> alone;
  const Timing sequential = timedRender(packed, 1, &alone);
  // Back to the usual rounding before the figures are worked out and printed.
  std::fesetround(FE_TONEAREST);

  const Song& song = *sequential.song;
  const double audioSeconds = song.frameCount / static_cast<double>(kSongSampleRate);
  std::printf("song: %.1f s of audio, %d instruments\n", audioSeconds, song.channelCount);
  if (threads > 1) {
    char label[32];
    std::snprintf(label, sizeof label, "%d threads:", threads);
    printTiming(label, parallel, audioSeconds);
  }
  printTiming("1 thread:", sequential, audioSeconds);
  if (threads > 1) {
    // A frame is two 16-bit samples, 4 bytes, so one second at 44100 Hz compares 176400 bytes.
    const bool same = std::memcmp(parallel.song->samples, song.samples, 4 * static_cast<size_t>(song.frameCount)) == 0;
    // The first render also makes the tables every program builds once, so the blocks
    // compare fairer than the totals.
    std::printf("speed-up over one thread: %.2f x in all, %.2f x for the blocks (%s)\n",
                sequential.total / parallel.total,
                (sequential.total - sequential.building) / (parallel.total - parallel.building),
                same ? "the same bytes" : "THE BYTES DIFFER");
    // The speed-up is printed first, so the figures are still there when the command fails.
    if (!same) return failure("the parallel render differs from the sequential one");
  }

  std::printf("instrument blocks alone, one thread:\n");
  int slowest = 0;
  for (int c = 0; c < static_cast<int>(alone.size()); ++c) {
    std::printf("  %2d  %7.3f s\n", c, alone[c].seconds);
    // The strict comparison keeps the lower index when two instruments take equally long.
    if (alone[c].seconds > alone[slowest].seconds) slowest = c;
  }
  if (!alone.empty()) std::printf("slowest: instrument %d, %.3f s\n", slowest, alone[slowest].seconds);
  return 0;
}

}  // namespace
