/*
 * Holds the work that nodes share: finding the buffers a node reads, routing modulation commands,
 * and answering questions about the chain that feeds a node by recursing through its sources.
 * hasInput() guards the recursion by accepting only sources with a lower index, so each step goes
 * down and the walk ends. tailCache and soundingMemo keep answers in the node until NodeGraph
 * resets them.
 */
#include "synth/Node.h"

#include <algorithm>

#include "synth/NodeGraph.h"
#include "synth/ParameterId.h"
#include "synth/SignalBuffer.h"

namespace {

int clampPorts(int n) { return std::clamp(n, 0, Node::kMaxPorts); }

}  // namespace

Node::Node(Instrument* instrument, Voice* voice, int nodeIndex, int /*section*/, int typeCode, int inputCount,
           int outputCount, int modulationCount)
    : parameterModulations(std::max(modulationCount, 0)),
      voice(voice),
      instrument(instrument),
      inputCount(clampPorts(inputCount)),
      outputCount(clampPorts(outputCount)),
      modulationCount(std::max(modulationCount, 0)),
      nodeIndex(nodeIndex),
      typeCode(typeCode) {}

// Reads the pool field of each output, so pooled buffers must still exist when the node is
// destroyed.
Node::~Node() {
  for (int j = 0; j < outputCount; ++j)
    if (outputs[j] && !outputs[j]->pool) delete outputs[j];
}

bool Node::isEnvelopeGated() {
  bool gated = true;
  for (int i = 0; i < inputCount; ++i)
    if (hasInput(i)) gated = inputs[i].source->isEnvelopeGated() && gated;
  return gated;
}

float Node::chainTailTime() {
  if (tailCache >= 0.0f) return tailCache;
  float longest = 0.0f;
  for (int i = 0; i < inputCount; ++i)
    if (hasInput(i)) longest = std::max(longest, inputs[i].source->chainTailTime());
  tailCache = longest + tailTime();
  return tailCache;
}

bool Node::hasInput(int i) const {
  const Node* source = inputs[i].source;
  return source && source->nodeIndex < nodeIndex;
}

SignalBuffer* Node::inputBuffer(int i) const {
  if (!hasInput(i)) return nullptr;
  return inputs[i].source->outputs[inputs[i].sourceOutput];
}

void Node::modulationResolution(int& points, int& step) const {
  points = 1;
  step = 256;
  for (const ParameterModulation& modulation : parameterModulations) {
    int p, s;
    modulation.resolution(p, s);
    // The strict comparison lets the first of several routes with equal points supply the step;
    // without routes the result stays 1 point, step 256.
    if (p > points) {
      points = p;
      step = s;
    }
  }
}

void Node::controlResolution(int n, int doubled) {
  float b = 0.0f;
  for (int i = 0; i < n && i < inputCount; ++i)
    if (hasInput(i)) b = std::max(b, inputs[i].source->bandwidth);
  if (doubled == 1) b = 2.0f * b;
  bandwidth = b;
  // The divisor is at least 1/256 of the sample rate, which caps the step at 256 and avoids a
  // division by zero when no input is connected. At 44100, a bandwidth of 441 gives a step of 100.
  outputs[0]->setStep(sampleRate / std::max(b, sampleRate * 0.00390625f));
  outputs[0]->clearFirst();
}

void Node::modulate(const ModulationCommand& command, NodeGraph* graph) {
  int slot = modulationSlotOf(command.targetId) - 1;
  if (slot < 0 || slot >= modulationCount) return;
  parameterModulations[slot].apply(command, graph);
}

// Only a true result sticks: while soundingMemo is false, each call asks the source again.
bool Node::isInputSounding(bool query) {
  if (soundingMemo) return true;
  soundingMemo = hasInput(0) && inputs[0].source->isSounding(query) && query;
  return soundingMemo;
}

bool Node::isEitherInputSounding(bool query) {
  if (soundingMemo) return true;
  bool inputSounding = false;
  for (int i = 0; i < 2; ++i)
    if (hasInput(i) && inputs[i].source->isSounding(query)) inputSounding = true;
  soundingMemo = inputSounding && query;
  return soundingMemo;
}

SignalBuffer* Node::passedInput() {
  SignalBuffer* in = inputBuffer(0);
  if (!in) outputs[0]->clear();
  return in;
}
