/*
 * Draws the random bin phases once and shares them as read-only sets. The pointer is set only
 * after all sets are filled, and partialPhaseSet needs that build to have finished.
 */
#include "synth/wavetable/PartialPhaseSets.h"

#include <cstdint>
#include <mutex>
#include <numbers>

#include "base/Noise.h"

namespace {

// Allocated once and never freed: a worker may still read it while the process exits.
float* gPhaseSets = nullptr;

float drawPhase(uint32_t& state) {
  return static_cast<float>(static_cast<double>(noiseRandom(state)) * 2.0 * std::numbers::pi);
}

}  // namespace

void buildPartialPhaseSets() {
  static std::once_flag once;
  std::call_once(once, [] {
    float* sets = new float[kPartialPhaseSetCount * kPartialPhaseSetSize];
    uint32_t state = 0xFE508B3Au;
    for (int i = 0; i < kPartialPhaseSetSize; ++i) sets[i] = drawPhase(state);
    for (int k = 0; k + 1 < kPartialPhaseSetCount; ++k) {
      const float* lower = sets + k * kPartialPhaseSetSize;
      float* upper = sets + (k + 1) * kPartialPhaseSetSize;
      for (int m = kPartialPhaseSetSize / 2 - 1; m >= 0; --m) {
        // Harmonic m + 1 becomes 2m + 2 when the cycles in a table double, so a partial keeps its
        // phase: bin 511 moves to 1023.
        upper[2 * m + 1] = lower[m];
        upper[2 * m] = drawPhase(state);
      }
    }
    gPhaseSets = sets;
  });
}

const float* partialPhaseSet(int k) { return gPhaseSets + k * kPartialPhaseSetSize; }
