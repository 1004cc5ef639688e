// libFuzzer target for the song compiler. A source that compiles must dump to a source that
// compiles to the same arrays, and the song must play: unpacked, its instruments built by the
// synthesizer's factory, and its first second rendered, or as much of it as a time budget
// allows (wavetable banks and large graphs take their time; a hang still exceeds it).

#include <chrono>
#include <string>
#include <vector>

#include "fuzz/FuzzFailure.h"
#include "contentc/SongCompiler.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "synth/Instrument.h"

namespace {

constexpr int kBlocks = 172;  // one second
constexpr auto kBudget = std::chrono::seconds(2);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CompiledSong first;
  std::vector<std::string> errors;
  if (!compileSong(text, "fuzz.song", first, errors)) return 0;

  const std::string dumped = dumpSong(first.packed());
  CompiledSong second;
  if (!compileSong(dumped, "dump.song", second, errors)) fuzzFailure("the dump does not compile:", errors.front() + "\n" + dumped);
  if (songToCpp(second.packed()) != songToCpp(first.packed())) fuzzFailure("the dump compiles to other arrays:", dumped);

  Song* song = createSong(first.packed());
  unpackSong(song);
  Instrument** instruments = buildSongInstruments(song);
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  std::vector<int16_t> samples(2 * kSongBlockFrames * kBlocks);
  int16_t* out = samples.data();
  song->rowSamples = 256.0f;
  const auto start = std::chrono::steady_clock::now();
  for (int block = 0; block < kBlocks && std::chrono::steady_clock::now() - start < kBudget; ++block) {
    stepSongRow(song);
    for (int c = 0; c < song->channelCount; ++c) dispatchSongEvents(song, c, *instruments[c]);
    out = renderMixedBlock(instruments, song->channelCount, mix, song->masterGain, out);
    song->rowSamples += 256.0f;
  }
  for (int c = 0; c < song->channelCount; ++c) delete instruments[c];
  delete[] instruments;
  destroySong(song);
  return 0;
}
