#pragma once
// Nodes that balance and route stereo signals: the cross-fade between two inputs and
// the balance of one, both with a selectable centre law, mid/side width, and the split
// of a stereo signal into its left and right sides.

#include "synth/Node.h"

// The centre law of CrossFade and Pan: parameter index 0-4 gives 0, -1.5, -3, -4.5 or
// -6 dB at the centre, any other index its own value in decibels.
struct PanLaw {
  void set(float parameter);
  // clamp(L d^2 + (1 - L) d, 0, 1) for a share d in 0 ... 1, v at d = 0.5.
  float gain(float share) const;

  int32_t index = 0;
  float constant = -2.0f;   // L = 2 - 4 v
  float correction = 1.0f;  // 1 / v
};

// A gain that moves linearly from sample to sample toward a target.
struct GainRamp {
  float current = 0.0f;
  float increment = 0.0f;
  float target = 0.0f;
};

// Type code 9: input 0 fades out and input 1 in as the position goes from 0 to 1.
class CrossFade : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kPosition = 1, kLaw };
  CrossFade(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override { return isEitherInputSounding(query); }

  float position = 0.0f;
  PanLaw law;
  GainRamp ramps[2];
  bool lastInputs[2] = {false, false};
  bool resetPending = true;
};

// Type code 6: balance, with the law's centre gain corrected back to unity.
class Pan : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kPosition = 1, kLaw };
  Pan(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override { return isInputSounding(query); }

  float position = 0.0f;
  PanLaw law;
  GainRamp ramps[2];
  bool resetPending = true;
};

// Type code 8: width 0 is mono, 0.5 the input, 1 twice the side signal.
class StereoWidth : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kWidth = 1 };
  StereoWidth(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override { return isInputSounding(query); }

  float width = 0.0f;
  GainRamp ramp;
  bool resetPending = true;
};

// Type code 7: output 0 is the left side alone, output 1 the right side alone.
class StereoSplit : public Node {
 public:
  StereoSplit(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  bool isSounding(bool query) override { return isInputSounding(query); }
};
