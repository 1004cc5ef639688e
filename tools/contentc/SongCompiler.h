#pragma once
// The song compiler: readable song source (constants, instruments by channel, tracker-style
// patterns, order lists) to the packed song arrays, and back.

#include <cstdint>
#include <string>
#include <vector>

#include "music/PackedSong.h"

// The packed arrays of one compiled song, owned.
struct CompiledSong {
  int32_t tempo = 0;
  int32_t channelCount = 0;
  int32_t sectionCount = 4;
  int32_t positionCount = 0;
  int32_t patternCount = 0;
  float masterGain = 0.0f;
  std::vector<uint8_t> sectionCounts;
  std::vector<uint8_t> nodeRecords;
  std::vector<uint8_t> connectionRecords;
  std::vector<float> parameterValues;
  std::vector<SongModulationRoute> modulationRoutes;
  std::vector<uint16_t> rowsPerPosition;
  std::vector<int32_t> patternLengths;
  std::vector<uint32_t> eventWords;
  std::vector<uint8_t> eventRows;
  std::vector<uint8_t> orderData;
  std::vector<std::string> warnings;  // "file:line: warning: ..." of notes that never end

  // A view of the arrays; valid while this object lives unchanged.
  PackedSong packed() const;
};

// Compiles song source text. On failure returns false with "file:line: message" errors. A
// song that compiles gets a warning for each note it never releases and each note-off that
// lies past the end of the position that plays it (the sequencer drops such events).
bool compileSong(const std::string& text, const std::string& fileName, CompiledSong& song,
                 std::vector<std::string>& errors);

// The frames a song of these positions lasts at this tempo, its 10 s tail included. The
// soundtrack counts its frames in 32 bits, so a song must stay under kMaxSongFrames.
double songFrameCount(int tempo, const std::vector<uint16_t>& rowsPerPosition);
constexpr double kMaxSongFrames = 2147483648.0;

// Prints packed arrays back as song source; compiling the result gives the same arrays.
std::string dumpSong(const PackedSong& song);

// C++ source defining `const PackedSong kBuiltinSong` over the arrays.
std::string songToCpp(const PackedSong& song);

// Compiles a song source file into generated C++ defining kBuiltinSong.
// Returns 0 on success, 1 after printing "file:line: message" errors (nothing written).
int compileSongFile(const std::string& input, const std::string& output);
