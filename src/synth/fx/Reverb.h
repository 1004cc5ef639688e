#pragma once
// Instrument-level reverberator: a feedback delay network of four lines whose
// lengths follow a room size, mixed through one of eighteen 4 x 4 feedback matrices,
// with a one-pole damping filter per line for separate low and high decay rates, slow
// quadrature modulation of the read positions, and rotatable stereo injection and
// pick-up.

#include <cstdint>
#include <vector>

#include "synth/Node.h"

class Reverb : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kRoomShape = 1, kMatrix, kSize, kLowDecay, kHighDecay, kModulationRate, kModulationDepth, kInputAngle,
    kOutputAngle, kDry, kWet
  };
  static constexpr int kLines = 4;
  static constexpr int kLastRoomShape = 1;
  static constexpr int kLastMatrix = 17;
  // Metres: the longest line of either room shape plus the deepest modulation (half of
  // line 0) stays inside the six-second lines.
  static constexpr float kMaxSize = 600.0f;

  Reverb(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void process() override;
  // 1 room shape, 2 matrix, 3 size (m), 4 low decay, 5 high decay (dB/s), 6 modulation
  // rate (Hz), 7 modulation depth (share of line 0), 8 input angle, 9 output angle
  // (degrees), 10 dry, 11 wet (dB). Shapes and matrices outside the table take the nearest.
  void setParameter(int index, float value) override;
  // Makes new, silent lines for up to six seconds at this rate.
  void setSampleRate(float rate) override;
  bool isSounding(bool query) override;
  float tailTime() override;

  int32_t roomShape = 0;
  int32_t matrixNumber = 0;
  float size = 0.0f;
  float lowDecay = 0.0f, highDecay = 0.0f;
  float modulationRate = 0.0f, modulationDepth = 0.0f;
  float inputAngle = 0.0f, outputAngle = 0.0f;
  float dryLevel = 0.0f, wetLevel = 0.0f;

  std::vector<float> lines[kLines];
  uint32_t mask = 0;
  uint32_t writePosition = 0;
  uint32_t readBase[kLines] = {};
  float lineLength[kLines] = {};
  int32_t longest = 0;
  float matrix[kLines][kLines] = {};
  float inputGain[kLines][2] = {};
  float outputGain[kLines][2] = {};
  float dampingState[kLines] = {};
  float feedbackGain[kLines] = {};
  float highLowRatio[kLines] = {};
  float dampingCoefficient[kLines] = {};
  float modulationPhase = 0.0f;
  float phaseIncrement = 0.0f;
  // Read offset of each line: whole samples plus a fraction in 0 ... 1, and its step per sample.
  int32_t offsetWhole[kLines] = {};
  float offsetFraction[kLines] = {};
  float offsetIncrement[kLines] = {};

  bool lengthsDirty = false, matrixDirty = false, decayDirty = false, anglesDirty = false;
  bool clearPending = false;

 private:
  void updateLengths();
  void updateDecay();
  void updateMatrix();
  void updateAngles();
  void clearLines();
  // Every 16 samples: the offsets' next targets and the damping that follows their motion.
  void updateModulation();
};
