#pragma once
// Songs for the tests, compiled from song source text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contentc/SongCompiler.h"
#include "music/Song.h"

// Owns the compiled arrays together with the Song that points into them.
struct TestSong {
  CompiledSong arrays;
  Song* song = nullptr;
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
