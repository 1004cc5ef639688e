#pragma once
// Makes the 65536-sample table of one MIDI note: every partial of the spectrum is spread
// into a narrow band of frequency bins with a random shift, the bins take the random
// phases of the note's phase set, and one inverse transform gives the table.

#include <complex>
#include <cstdint>
#include <vector>

#include "synth/wavetable/InverseRealTransform.h"
#include "synth/wavetable/PartialSpectrum.h"
#include "synth/wavetable/Wavetable.h"

// The nine generator settings of a note bank, numbered 1 to 9 as the oscillator sets them.
struct NoteTableSettings {
  float partialWidth = 0.0f;   // 1: base width of a partial's band
  float widthExponent = 0.0f;  // 2: growth of the width with the harmonic number
  float keyWidthBase = 0.0f;   // 3: base, minus one, of the note-dependent width factor
  int32_t widthByOctave = 0;   // 4: non-zero: the width grows with log2 of the harmonic number
  float shiftAmount = 0.0f;    // 5: size of the random shift of a partial's position
  float shiftExponent = 0.0f;  // 6: growth of the shift with log2 of the harmonic number
  int32_t shiftSeed = 0;       // 7: seed of the shift draws
  float stretch = 0.0f;        // 8: inharmonic stretch per octave of harmonic number
  int32_t profile = 0;         // 9: band shape: 0 gaussian, 1 flat, 2 inverted gaussian, 3 single bin
};

// Where a note's table sits: its cycle length L, how many cycles fill the table and
// which phase set its bins use.
struct NoteTableLayout {
  float frequency;
  float period;  // at the oscillator's doubled rate, in samples
  int cycleLength;
  int cycles;
  int phaseSet;
};

NoteTableLayout noteTableLayout(int note);

class NoteTableGenerator {
 public:
  static constexpr int kTableLength = 65536;
  static constexpr int kBinCount = kTableLength / 2;

  NoteTableGenerator();

  // Fills `table` (index = note) from the spectrum: spread, transform, scale the peak to
  // `gain`, guard samples. Conversions follow the calling thread's rounding mode; workers
  // round to nearest.
  void make(Wavetable& table, const PartialSpectrum& spectrum, float gain, const NoteTableSettings& settings);

  // The bins of the last spreading (test seam).
  const PartialSpectrum& bins() const { return bins_; }
  // Spreads the first min(L, 256) partials of the spectrum into the bins.
  void spread(const PartialSpectrum& spectrum, const NoteTableSettings& settings, int note,
              const NoteTableLayout& layout);

 private:
  void addProfile(int profile, float amplitude, float centre, float width);

  PartialSpectrum bins_;
  std::vector<std::complex<float>> values_;
  InverseRealTransform transform_;
};
