#pragma once
// The packed, column-wise scene arrays that the loader rebuilds the graph from.
// Each array is consumed front to back by its own cursor; the counts bound the cursors.

#include <cstdint>

struct PackedScene {
  static constexpr int kPageCount = 9;

  const int32_t* pageNodeCounts;     // kPageCount entries
  const uint8_t* sceneNodeRecords;   // 4 bytes per node: type id, span, column, row
  int nodeCount;
  const uint16_t* callLinks;
  int callLinkCount;
  const uint16_t* shaderLinks;
  int shaderLinkCount;
  const char* const* shaderSources;
  int shaderSourceCount;
  const uint8_t* effectRefs;
  int effectRefCount;
  const int8_t* programNameCounts;
  int programNameCountCount;
  const char* const* programNames;
  int programNameTotal;
  const float* floatValues;
  int floatCount;
  const int32_t* intValues;
  int intCount;
  const float* vectorValues;  // 3 floats each
  int vectorCount;
  const float* colorValues;   // 4 floats each
  int colorCount;
  const char* const* stringValues;
  int stringCount;
  const uint16_t* driverRefs;
  int driverRefCount;
  const float* driverScales;
  int driverScaleCount;
};

// The show's own scene, compiled from content/ at build time.
extern const PackedScene kBuiltinScene;
