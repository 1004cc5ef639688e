#pragma once
// The small control-signal nodes of the modulation graphs that combine or bend
// their inputs: Offset, Gain, Shape, Mul and Mix.

#include "synth/Node.h"

// Shared pattern: the output resolution follows the inputs' bandwidth, and every
// point is a function of the inputs sampled at that point. While a required input is
// missing the output stays 0.
class ArithmeticNode : public Node {
 public:
  void process() override;

 protected:
  // `required` inputs, counted from input 0, must be connected; `doubled` doubles the
  // resolution for nodes that make new frequencies (products, bends).
  ArithmeticNode(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode, int inputs,
                 int required, bool doubled);
  // An absent input reads as 0.
  virtual float combine(float x0, float x1) const = 0;

 private:
  int required;
  bool doubled;
};

// x0 + offset.
class Offset : public ArithmeticNode {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kOffset = 1 };
  Offset(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void setParameter(int index, float value) override;
  float offset = 0.0f;

 protected:
  float combine(float x0, float x1) const override;
};

// x0 * gain.
class Gain : public ArithmeticNode {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kGain = 1 };
  Gain(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void setParameter(int index, float value) override;
  float gain = 0.0f;

 protected:
  float combine(float x0, float x1) const override;
};

// x0 through the rational bend with k = 1 - 1/bend, limited to -1 ... 1.
class Shape : public ArithmeticNode {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kBend = 1 };
  Shape(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void setParameter(int index, float value) override;
  float bend = 0.0f;

 protected:
  float combine(float x0, float x1) const override;
};

// x0 * x1; needs both inputs.
class Mul : public ArithmeticNode {
 public:
  Mul(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

 protected:
  float combine(float x0, float x1) const override;
};

// x0 * weight 0 + x1 * weight 1; each input is optional.
class Mix : public ArithmeticNode {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int { kWeight0 = 1, kWeight1 };
  Mix(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);
  void setParameter(int index, float value) override;
  float weights[2] = {0.0f, 0.0f};

 protected:
  float combine(float x0, float x1) const override;
};
