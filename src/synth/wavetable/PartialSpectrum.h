#pragma once
// Amplitudes and phases of the partials of a waveform (partial p is harmonic p + 1), or
// of the frequency bins of a note table.

#include <vector>

struct PartialSpectrum {
  explicit PartialSpectrum(int count) : count(count), amplitude(count, 0.0f), phase(count, 0.0f) {}

  int count;
  std::vector<float> amplitude;
  std::vector<float> phase;  // radians
};
