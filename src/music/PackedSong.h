#pragma once
// The packed song arrays: arrangement (order lists, patterns of event words) and the
// instrument definitions of every channel in four sections of fixed-size records.

#include <cstdint>

// One modulation route of a section-2 record: target id and amount.
struct SongModulationRoute {
  int32_t targetId;
  float amount;
};

struct PackedSong {
  int32_t tempo;
  int32_t channelCount;
  int32_t sectionCount;
  int32_t positionCount;
  int32_t patternCount;
  float masterGain;

  const uint8_t* sectionCounts;       // channelCount x sectionCount record counts
  const uint8_t* nodeRecords;         // 4 bytes per record, 5 in section 2
  int nodeRecordsSize;                // bytes
  const uint8_t* connectionRecords;   // 3 bytes per record
  int connectionRecordsSize;          // bytes
  const float* parameterValues;
  int parameterValueCount;
  const SongModulationRoute* modulationRoutes;
  int modulationRouteCount;

  const uint16_t* rowsPerPosition;    // positionCount entries
  const int32_t* patternLengths;      // patternCount entries
  const uint32_t* eventWords;
  const uint8_t* eventRows;           // row differences, one per event word
  int eventWordCount;
  const uint8_t* orderData;           // channelCount runs of positionCount bytes
};

// The show's own song, compiled from content/ at build time.
extern const PackedSong kBuiltinSong;
