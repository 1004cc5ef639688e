#pragma once
// The two envelope nodes: ASDRGain shapes a voice's sound and decides when it has
// fallen silent; Envelope publishes the same curve as a control signal.

#include "synth/EnvelopeCurve.h"
#include "synth/Node.h"

// Voice audio type code 2: multiplies its stereo input by the curve. Sustain level in
// decibels, slope in decibels per second.
class ASDRGain : public Node {
 public:
  ASDRGain(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  void noteOff() override;
  void setSampleRate(float rate) override;
  // Silent once released and the curve is below -72 dB.
  bool isSounding(bool query) override;
  bool isEnvelopeGated() override { return true; }

  EnvelopeSettings settings;
  EnvelopeCurve curve;
  float gain = 0.0f;
  float gainIncrement = 0.0f;
  float stepTarget = 0.0f;
  int32_t stepLength = 64;
};

// Voice modulator type code 1: the curve as a control signal of 4 points a block.
// Sustain level linear; parameter 9 (x) gives a slope of 20 log10(x + 1) dB per second.
class Envelope : public Node {
 public:
  Envelope(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  void noteOff() override;
  void setSampleRate(float rate) override;

  EnvelopeSettings settings;
  EnvelopeCurve curve;
};
