#pragma once
// The process-wide random phases of the note tables: 11 sets of 65536 phases. Entry 2m + 1
// of set k + 1 is entry m of set k, so a note table one octave higher keeps the phases of
// its partials.

constexpr int kPartialPhaseSetCount = 11;
constexpr int kPartialPhaseSetSize = 65536;

// Builds the sets on the first call, before any worker of the caller starts; later calls, on
// any thread, wait for it.
void buildPartialPhaseSets();

// Set k, 0 <= k < 11; read-only once built.
const float* partialPhaseSet(int k);
