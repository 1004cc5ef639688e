#pragma once
// Songs for the tests, compiled from song source text.

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contentc/SongCompiler.h"
#include "music/Song.h"
#include "synth/SignalBuffer.h"

// Owns the compiled arrays together with the Song that points into them.
struct TestSong {
  CompiledSong arrays;
  Song* song = nullptr;
  ~TestSong() { destroySong(song); }
};

inline std::unique_ptr<TestSong> unpackedSong(const std::string& text) {
  auto result = std::make_unique<TestSong>();
  std::vector<std::string> errors;
  bool ok = compileSong(text, "test.song", result->arrays, errors);
  EXPECT_TRUE(ok) << (errors.empty() ? std::string() : errors.front());
  result->song = createSong(result->arrays.packed());
  unpackSong(result->song);
  return result;
}

// Header of a one-channel song at tempo 138 whose channel plays pattern 1, then pattern 2.
inline std::string twoPositionSong(const std::string& patterns, int rowsPerPosition = 4) {
  std::string rows = std::to_string(rowsPerPosition);
  return "tempo 138\nmaster-gain 0.717858\npositions " + rows + " " + rows +
         "\npatterns 3\nchannel 0\norder 1 2\nend\n" + patterns;
}

// A render as the show makes it, from a fresh start of the buffer seeds, with float
// rounding toward zero, on the given number of threads.
struct SongRenderResult {
  std::vector<int16_t> samples;
  std::vector<std::string> messages;  // the progress messages, in order
  uint32_t nextBufferSeed = 0;        // the seed the next buffer made draws
};

inline SongRenderResult renderedSong(const PackedSong& packed, int threads) {
  static std::vector<std::string>* messages = nullptr;
  SongRenderResult result;
  messages = &result.messages;
  restartBufferSeeds();
  SongPtr song(createSong(packed));
  unpackSong(song.get());
  gSongProgress = [](const char* text) { messages->push_back(text); };
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  renderSong(song.get(), threads);
  std::fesetround(mode);
  gSongProgress = nullptr;
  result.samples.assign(song->samples, song->samples + 2 * static_cast<size_t>(song->frameCount));
  result.nextBufferSeed = SignalBuffer().noiseSeed;
  return result;
}

// FNV-1a of rendered samples' bytes: the held render hashes.
inline uint64_t fnv1a(const int16_t* samples, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(samples);
  for (size_t i = 0; i < count * sizeof(int16_t); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}
