#pragma once
// The analog-style voice oscillator: band-limited sawtooth and pulse (minBLEP steps),
// filtered white or pink noise, and a sine with phase noise. Follows the voice pitch.

#include <cstdint>

#include "synth/Node.h"

// Frequency in Hz at sample t of the block of an oscillator that follows its voice pitch:
// 440 * 2^((m + p + coarse + fine - 69) / 12), m being its modulation slot 1 (semitones)
// and p the voice pitch. Shared by the oscillators.
float pitchFrequency(const Node& oscillator, int t, int32_t coarse, float fine);

// Parabolic sine approximation for x in [-3π, 3π] (wrapped once into [-π, π]).
float fastSine(float x);

// Coefficient 2a / (a + 1), a = 2 * 2^(-1/gain), of the one-pole noise colour filters:
// 1 at gain 1, 2^-8 / (1 + 2^-9) at gain 0.1.
float noiseColorCoefficient(float gain);

// Rows-and-sum pink noise: six rows updated at halving rates, summed.
class PinkNoise {
 public:
  explicit PinkNoise(int seed);
  float next();

 private:
  float rows[6];
  float sum;
  float last;
  float coefficient;
  uint32_t state;
};

class Oscillator : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kWaveform = 1, kCoarse, kFine, kPulseWidth, kNoiseType, kNoiseColor, kPhaseNoise
  };
  static constexpr int kStepCount = 4096;

  Oscillator(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override;
  bool isEnvelopeGated() override { return false; }

  // A pending minBLEP correction: read the table from `index` on, 64 entries per sample.
  struct StepEvent {
    int32_t index;
    int32_t position;
    float before;
    float after;
    float jump;
    bool active;
  };

  float phase = 0.0f;
  bool pulseHigh = false;
  float noiseState = 0.0f;
  uint32_t whiteSeed = 0xCE2A1CCAu;
  PinkNoise pinkNoise{57433};
  int32_t waveform = 0;
  int32_t coarse = 0;
  float fine = 0.0f;
  float pulseWidth = 0.0f;
  int32_t noiseType = 0;
  float noiseColor = 0.0f;
  float phaseNoise = 0.0f;
  StepEvent steps[kStepCount];
  // The first activeStepCount entries are the events in use, the rest are free.
  StepEvent* activeSteps[kStepCount];
  int32_t activeStepCount = 0;

 private:
  float phaseIncrement(int t) const;
  float noiseCoefficient(int t) const;
  void addStep(int position, float fraction, float before, float after);
  void applySteps(float* samples);
};
