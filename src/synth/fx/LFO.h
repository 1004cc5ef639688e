#pragma once
// Low-frequency oscillator of the modulation graphs: a unipolar waveform at a free
// or tempo-synced rate, with optional inputs that modulate its rate (input 0), its
// amplitude (input 1) and its phase (input 2). At voice level it restarts with every
// note; at instrument level its phase is locked to the song position.

#include <cstdint>

#include "synth/Node.h"

class LFO : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kWaveform = 1, kDivision, kRate, kAmplitude, kPhase, kRateDepth, kAmplitudeDepth, kPhaseDepth
  };
  static constexpr int kLastWaveform = 5;

  LFO(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
  // 1 waveform, 2 division index (0 = free rate), 3 free rate (Hz), 4 amplitude, 5 phase
  // offset (degrees), 6 rate depth (Hz per unit), 7 amplitude depth (0 ... 1), 8 phase
  // depth (cycles per unit). Waveforms and divisions outside their range take the nearest.
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;

  int32_t waveform = 0;
  int32_t divisionIndex = 0;
  float freeRate = 0.0f;
  float amplitude = 0.0f;
  float phaseOffset = 0.0f;  // radians
  float rateDepth = 0.0f;
  float amplitudeDepth = 0.0f;
  float phaseDepth = 0.0f;
  float phase = 0.0f;  // radians

 private:
  // The output at sample t of the block for the phase reached.
  float valueAt(int t) const;
};
