#pragma once
// Identifiers inside an instrument are decimal compositions: section · 1000000 + node slot ·
// 1000 + parameter number · 10 for a parameter, or + modulation slot (from 1) for a route's
// target. The section says which graph: 0 voice audio, 1 instrument audio, 2 modulation
// (slots from 16 are the voices' modulators), 3 the instrument's own settings.

#include <cstdint>

constexpr int32_t kSectionStride = 1000000, kNodeStride = 1000, kParameterStride = 10;

constexpr int32_t parameterId(int section, int node, int number) {
  return section * kSectionStride + node * kNodeStride + number * kParameterStride;
}
// A route's target: modulation slot `slot` (from 1) of a node.
constexpr int32_t modulationTargetId(int section, int node, int slot) {
  return section * kSectionStride + node * kNodeStride + slot;
}

constexpr int sectionOf(int32_t id) { return id / kSectionStride; }
// The identifier without its section: node · 1000 + the rest.
constexpr int32_t withinSection(int32_t id) { return id % kSectionStride; }
constexpr int nodeOf(int32_t id) { return id % kSectionStride / kNodeStride; }
constexpr int parameterOf(int32_t id) { return id % kNodeStride / kParameterStride; }
// A route target's modulation slot (from 1).
constexpr int modulationSlotOf(int32_t id) { return id % kNodeStride; }
