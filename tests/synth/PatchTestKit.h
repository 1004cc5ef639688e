#pragma once
// An instrument at 44100 Hz built through the commands a song uses: nodes are
// created, wired, set and routed by queued commands, and tests read the output of
// any node of voice 0 after each block. Rendering truncates floats, as the show does.

#include <cfenv>
#include <vector>

#include "SynthTestNodes.h"
#include "synth/Instrument.h"
#include "synth/ParameterId.h"
#include "synth/Voice.h"

class Patch {
 public:
  Patch() : roundingMode(std::fegetround()) {
    std::fesetround(FE_TOWARDZERO);
    instrument.setSampleRate(44100.0f);
    instrument.setBlockSize(256);
    block.init(2, 256);
    create(1, 4, 0);  // the voice sum, so that voices render
  }
  ~Patch() { std::fesetround(roundingMode); }
  Patch(const Patch&) = delete;
  Patch& operator=(const Patch&) = delete;

  void create(int section, int typeCode, int slot) { instrument.queueNodeCommand(createCommand(section, typeCode, slot)); }
  void connect(int section, int source, int target, int input = 0, int sourceOutput = 0) {
    instrument.queueNodeCommand(connectCommand(section, source, sourceOutput, target, input));
  }
  // Parameter `number` (from 1) of the node in `slot` of `section`.
  void set(int section, int slot, int number, float value) {
    instrument.queueParameter(parameterId(section, slot, number), value);
  }
  // Output 0 of `modulator` (section 2) drives modulation slot `target` (from 1) of an audio node.
  void route(int section, int slot, int target, int modulator, float amount) {
    instrument.queueModulation(routeCommand(section, slot, target, modulator, amount));
  }

  void render() {
    block.clear();
    instrument.renderBlock(block);
  }

  Node* voiceNode(int slot) const { return instrument.voices[0]->audioGraph.slots[slot]; }
  Node* voiceModulator(int slot) const { return instrument.voices[0]->modulationGraph.slots[slot]; }

  // Channel `channel` of output `output` of voice 0's audio node in `slot`, over `blocks` blocks.
  std::vector<float> record(int slot, int blocks, int channel = 0, int output = 0) {
    std::vector<float> samples;
    for (int b = 0; b < blocks; ++b) {
      render();
      const float* data = voiceNode(slot)->outputs[output]->channel[channel];
      samples.insert(samples.end(), data, data + 256);
    }
    return samples;
  }

  // Output 0 of voice 0's modulator in `slot`, sampled every 64 samples over `blocks` blocks.
  std::vector<float> recordControl(int slot, int blocks) {
    std::vector<float> points;
    for (int b = 0; b < blocks; ++b) {
      render();
      const SignalBuffer* out = voiceModulator(slot)->outputs[0];
      for (int t = 0; t < 256; t += 64) points.push_back(out->sampleAt(t));
    }
    return points;
  }

  int roundingMode;
  Instrument instrument;
  SignalBuffer block;
};
