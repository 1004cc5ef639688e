/*
 * Evaluates one small formula per control point: process chooses the resolution, samples the
 * inputs at each point's time and passes them to the subclass's combine. The subclasses differ
 * only in that formula, their parameters and the constructor arguments for input count, required
 * inputs and doubled resolution.
 */
#include "synth/fx/ArithmeticNodes.h"

#include "synth/SignalBuffer.h"
#include "synth/fx/RationalBend.h"

ArithmeticNode::ArithmeticNode(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode,
                               int inputs, int required, bool doubled)
    : Node(instrument, voice, nodeIndex, section, typeCode, inputs, 1, 0), required(required), doubled(doubled) {}

void ArithmeticNode::process() {
  // Has to come first, since the loop below relies on the output's frameCount and step.
  controlResolution(inputCount, doubled ? 1 : 0);
  for (int i = 0; i < required; ++i)
    if (!hasInput(i)) return;
  const SignalBuffer* in0 = inputBuffer(0);
  const SignalBuffer* in1 = inputCount > 1 ? inputBuffer(1) : nullptr;
  auto at = [&](int t) { return combine(in0 ? in0->sampleAt(t) : 0.0f, in1 ? in1->sampleAt(t) : 0.0f); };
  SignalBuffer* out = outputs[0];
  for (int i = 0; i < out->frameCount; ++i) out->channel[0][i] = at(i * out->step);
  // The points cover the block from time 0; the value at its end, time 256, is kept separately.
  out->endValue = at(256);
}

Offset::Offset(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : ArithmeticNode(instrument, voice, nodeIndex, section, typeCode, 1, 1, false) {}

void Offset::setParameter(int index, float value) {
  if (index == kOffset) offset = value;
}

float Offset::combine(float x0, float) const { return x0 + offset; }

Gain::Gain(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : ArithmeticNode(instrument, voice, nodeIndex, section, typeCode, 1, 1, false) {}

void Gain::setParameter(int index, float value) {
  if (index == kGain) gain = value;
}

float Gain::combine(float x0, float) const { return x0 * gain; }

Shape::Shape(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : ArithmeticNode(instrument, voice, nodeIndex, section, typeCode, 1, 1, true) {}

void Shape::setParameter(int index, float value) {
  if (index == kBend) bend = value;
}

float Shape::combine(float x0, float) const {
  // Input at or beyond either limit never reaches the bend. Within them, a bend of 4 gives k =
  // 0.75 and a bend of 1 gives k = 0.
  if (x0 >= 1.0f) return 1.0f;
  if (x0 <= -1.0f) return -1.0f;
  return rationalBend(x0, 1.0f - 1.0f / bend);
}

Mul::Mul(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : ArithmeticNode(instrument, voice, nodeIndex, section, typeCode, 2, 2, true) {}

float Mul::combine(float x0, float x1) const { return x0 * x1; }

// With no required inputs, process runs even when nothing is connected, and the result is then 0
// for finite weights.
Mix::Mix(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : ArithmeticNode(instrument, voice, nodeIndex, section, typeCode, 2, 0, false) {}

void Mix::setParameter(int index, float value) {
  // Slots 1 and 2 map to weights[0] and weights[1].
  if (index == kWeight0 || index == kWeight1) weights[index - kWeight0] = value;
}

float Mix::combine(float x0, float x1) const { return x0 * weights[0] + x1 * weights[1]; }
