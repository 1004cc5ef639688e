#pragma once
// Base of every synthesizer node: wiring, output buffers, modulation routes and
// the operations that graphs, voices and instruments call.

#include <cstdint>
#include <vector>

#include "synth/ParameterModulation.h"
#include "synth/SynthCommands.h"

class Instrument;
class NodeGraph;
class SignalBuffer;
class Voice;

struct NodeInput {
  Node* source = nullptr;
  int32_t sourceOutput = -1;
};

class Node {
 public:
  static constexpr int kMaxPorts = 4;

  Node(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode, int inputCount,
       int outputCount, int modulationCount);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  virtual void process() {}
  // Renders the blocks of nodes[0 ... count) (this one first; the others the node of the
  // same kind in the same slot of other voices of the instrument, count <= 4), each as its
  // own process() would, bit for bit. The voices share nothing a node writes, so a node
  // whose recursion is latency-bound can run the voices' side by side, in vector lanes.
  virtual void processTogether(Node* const* nodes, int count) {
    for (int i = 0; i < count; ++i) nodes[i]->process();
  }
  virtual void setParameter(int /*index*/, float /*value*/) {}
  virtual void noteOn(int /*note*/, int /*velocity*/) {}
  virtual void noteOff() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(int frames) { blockSize = frames; }
  virtual bool isSounding(bool /*query*/) { return true; }
  virtual bool isEnvelopeGated();
  virtual float chainTailTime();
  virtual float tailTime() { return 0.0f; }
  virtual void update() {}
  // Deletes the private output buffers (those without a pool).
  virtual ~Node();

  // Input i counts only when its source sits in a lower slot: data flows upwards.
  bool hasInput(int i) const;
  SignalBuffer* inputBuffer(int i) const;
  void modulationResolution(int& points, int& step) const;
  void controlResolution(int n, int doubled);
  void modulate(const ModulationCommand& command, NodeGraph* graph);
  // Sounding test of a node that passes input 0 through: true when input 0 is
  // connected and sounding and the query is true; remembered for the block.
  bool isInputSounding(bool query);
  // The same for a node of two inputs: true when either is connected and sounding and the
  // query is true.
  bool isEitherInputSounding(bool query);
  // Input 0's buffer for a node that passes it on; without one, output 0 is silenced
  // and null returned.
  SignalBuffer* passedInput();

  float bandwidth = 0.0f;
  std::vector<ParameterModulation> parameterModulations;
  Voice* voice;
  Instrument* instrument;
  int32_t blockSize = 256;
  float sampleRate = 44100.0f;
  int32_t inputCount;
  int32_t outputCount;
  int32_t modulationCount;
  int32_t nodeIndex;
  NodeInput inputs[kMaxPorts];
  SignalBuffer* outputs[kMaxPorts] = {};
  int32_t consumerCounts[kMaxPorts] = {};
  bool inUse = false;
  bool soundingMemo = false;
  bool releaseInputsFirst = true;
  float tailCache = -1.0f;
  int32_t typeCode;
};
