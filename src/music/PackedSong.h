#pragma once
// The packed song arrays: arrangement (order lists, patterns of event words) and the
// instrument definitions of every channel in four sections of fixed-size records.

#include <cstdint>

struct PackedSong {
  int32_t tempo;
  int32_t channelCount;
  int32_t sectionCount;
  int32_t positionCount;
  int32_t patternCount;
  float masterGain;

  const uint8_t* sectionCounts;
  int sectionCountsSize;
  const uint8_t* nodeRecords;
  int nodeRecordsSize;
  const uint8_t* connectionRecords;
  int connectionRecordsSize;
  const float* parameterValues;
  int parameterValueCount;
  const uint8_t* modulationRoutes;  // (int32, float32) pairs, little-endian
  int modulationRoutesSize;

  const uint16_t* rowsPerPosition;    // positionCount entries
  const int32_t* patternLengths;      // patternCount entries
  const uint32_t* eventWords;
  const uint8_t* eventRows;
  int eventWordCount;
  const uint8_t* orderData;           // channelCount runs of positionCount bytes
};

// The show's own song, compiled from content/ at build time.
extern const PackedSong kBuiltinSong;
