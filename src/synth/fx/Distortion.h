#pragma once
// Waveshaper with drive, shape and output level, run at four times the sample rate
// (two half-band stages up, two down) so that its harmonics do not alias.

#include <cstdint>

#include "synth/Node.h"
#include "synth/SignalBuffer.h"
#include "synth/fx/HalfBandFilter.h"

class Distortion : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kShape = 1, kDrive, kOutputLevel, kShapeAmount
  };
  static constexpr int kLastShape = 2;

  Distortion(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
  // 1 shape (0 soft clip, 1 rational bend, 2 hard clip; outside 0 ... 2 the nearest),
  // 2 drive and 3 output level (dB), 4 shape amount (-1 ... 1, for shape 1). Modulation
  // slots add to drive, output level and half of themselves to the shape amount.
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override;

  int32_t shape = 0;
  float drive = 0.0f;
  float outputLevel = 0.0f;
  float shapeAmount = 0.0f;  // stored as x * 0.5 + 0.5
  HalfBandFilter upsamplers[2], downsamplers[2];
  SignalBuffer twice;     // 2 x 512
  SignalBuffer fourTimes;  // 2 x 1024
  // Ramped per oversampled sample from one segment end to the next.
  float driveGain = 0.0f, outputGain = 0.0f, shapeConstant = 0.0f;
  bool lastInput = false;
  bool resetPending = true;

 private:
  struct Settings {
    float driveGain, outputGain, shapeConstant;
  };
  Settings evaluate(int t) const;
  template <int kShape>
  void shapeBlock(int points, int length);
};
