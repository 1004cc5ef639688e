#pragma once
// Small stand-in nodes for synthesizer tests: a constant source (oscillator-like),
// a scaling pass-through (filter-like), an envelope gate and a summing output.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/NodeGraph.h"
#include "synth/ParameterId.h"
#include "synth/SignalBuffer.h"
#include "synth/Voice.h"

// Folds the bits of count floats into a running hash (FNV-1a over 32-bit words, from
// kFloatBitsHashStart): the held output hashes of the bit-exact DSP tests.
constexpr uint64_t kFloatBitsHashStart = 1469598103934665603ull;
inline uint64_t hashFloatBits(uint64_t hash, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  }
  return hash;
}

// Source of a constant stereo signal; always sounding when asked, never gated.
class ConstantSource : public Node {
 public:
  ConstantSource(int index, float value, Voice* voice = nullptr)
      : Node(nullptr, voice, index, 0, 0, 0, 1, 1), value(value) {}
  void process() override {
    ++processCount;
    SignalBuffer* out = outputs[0];
    for (int c = 0; c < out->channelCount; ++c) std::fill(out->channel[c], out->channel[c] + out->frameCount, value);
  }
  bool isSounding(bool query) override {
    soundingMemo = query;
    return query;
  }
  bool isEnvelopeGated() override { return false; }
  void setParameter(int index, float v) override {
    lastParameter = index;
    lastValue = v;
  }

  float value;
  int processCount = 0;
  int lastParameter = 0;
  float lastValue = 0.0f;
};

// Multiplies input 0 by a gain; may work in place.
class ScalePass : public Node {
 public:
  ScalePass(int index, float gain = 1.0f, float ownTail = 0.0f)
      : Node(nullptr, nullptr, index, 0, 1, 1, 1, 1), gain(gain), ownTail(ownTail) {}
  void process() override {
    ++processCount;
    SignalBuffer* in = inputBuffer(0);
    SignalBuffer* out = outputs[0];
    for (int c = 0; c < out->channelCount; ++c)
      for (int j = 0; j < out->frameCount; ++j) out->channel[c][j] = in ? in->channel[c][j] * gain : 0.0f;
  }
  bool isSounding(bool query) override { return hasInput(0) && inputs[0].source->isSounding(query); }
  float tailTime() override {
    ++tailCalls;
    return ownTail;
  }

  float gain;
  float ownTail;
  int processCount = 0;
  int tailCalls = 0;
};

// Amplitude-envelope stand-in: passes its input while the note is held and, once
// released, stops sounding.
class GatePass : public ScalePass {
 public:
  explicit GatePass(int index) : ScalePass(index) {}
  void noteOn(int, int) override { released = false; }
  void noteOff() override { released = true; }
  bool isSounding(bool query) override { return !released && ScalePass::isSounding(query); }
  bool isEnvelopeGated() override { return true; }

  bool released = true;
};

// Sums up to four inputs into a distinct output buffer.
class SumNode : public Node {
 public:
  explicit SumNode(int index, int typeCode = 3) : Node(nullptr, nullptr, index, 0, typeCode, 4, 1, 4) {
    releaseInputsFirst = false;
  }
  void process() override {
    SignalBuffer* out = outputs[0];
    out->clear();
    for (int i = 0; i < inputCount; ++i)
      if (SignalBuffer* in = inputBuffer(i)) in->addTo(*out);
  }
  bool isSounding(bool query) override {
    bool any = false;
    for (int i = 0; i < inputCount; ++i)
      if (hasInput(i) && inputs[i].source->isSounding(query)) any = true;
    return any;
  }
};

// One-point control signal with a fixed value.
class ControlSource : public Node {
 public:
  ControlSource(int index, float value) : Node(nullptr, nullptr, index, 2, 0, 0, 1, 0), value(value) {}
  void process() override {
    outputs[0]->setStep(256);
    outputs[0]->channel[0][0] = value;
    outputs[0]->endValue = value;
  }
  float value;
};

inline NodeCommand connectCommand(int section, int source, int sourceOutput, int target, int input) {
  NodeCommand command;
  command.section = section;
  command.action = kActionConnect;
  command.index = source;
  command.sourceOutput = sourceOutput;
  command.targetIndex = target;
  command.targetInput = input;
  return command;
}

inline NodeCommand createCommand(int section, int typeCode, int index) {
  NodeCommand command;
  command.section = section;
  command.action = kActionCreate;
  command.typeCode = typeCode;
  command.index = index;
  return command;
}

// Adds a route: output 0 of modulator `modulator` (section 2) drives modulation slot
// `target` (from 1) of the audio node in `slot` of `section`.
inline ModulationCommand routeCommand(int section, int slot, int target, int modulator, float amount) {
  ModulationCommand command;
  command.operation = kModulationAdd;
  command.targetId = modulationTargetId(section, slot, target);
  command.sourceId = modulationTargetId(2, modulator, 0);
  command.amount = amount;
  return command;
}

// Places the node made by `make`(voice) into the same slot of every voice's audio graph.
template <typename Make>
void placeInVoices(Instrument& instrument, int slot, Make make) {
  for (const auto& voice : instrument.voices) {
    Node* node = make(voice.get());
    voice->audioGraph.place(node, slot);
    node->setSampleRate(instrument.sampleRate);
  }
}

// Puts a node into a graph the way a create command does (private outputs when unpooled).
inline Node* placeNode(NodeGraph& graph, Node* node, int section = 0) {
  graph.place(node, node->nodeIndex);
  graph.applyNodeCommand(createCommand(section, node->typeCode, node->nodeIndex), nullptr);
  graph.markUsed();
  graph.planBuffers();
  return node;
}

inline void connect(NodeGraph& graph, int source, int target, int input = 0) {
  graph.applyNodeCommand(connectCommand(0, source, 0, target, input), nullptr);
}
