#pragma once
// The sound of a wavetable oscillator as 256 partial amplitudes, built from nothing by
// seven shaping stages. Each stage applies one of 27 spectrum operations, chosen by an
// operation code and steered by three values x, y and z.

#include <vector>

#include "synth/wavetable/PartialSpectrum.h"

class SpectrumChain {
 public:
  static constexpr int kStages = 7;
  static constexpr int kPartials = 256;
  static constexpr int kOperationCount = 27;

  SpectrumChain();

  // Entry k (the oscillator's parameter index - 17): stage k / 4 gets its operation code
  // (k mod 4 = 0, truncated) or its value x, y or z (1, 2, 3).
  void set(int k, float value);

  // Runs the seven stages from the all-zero base. The result is one of the chain's own
  // spectra (or the base), valid until the next build; a build allocates nothing.
  const PartialSpectrum& build();

  int opCode[kStages] = {};
  float values[kStages][3] = {};

 private:
  std::vector<PartialSpectrum> scratch_;
  PartialSpectrum base_;
};

// Operation `code` from src into dst; returns the stage's result (src itself for code 0).
const PartialSpectrum& applySpectrumOperation(int code, const PartialSpectrum& src, PartialSpectrum& dst, float x,
                                              float y, float z);
