#pragma once
// An instrument at 44100 Hz with stand-in nodes in every voice: a constant source in
// slot 0, optionally an envelope gate in slot 8, and a pass-through voice output in
// slot 32; at instrument level the voice sum in slot 0 feeds a pass-through output.

#include <gtest/gtest.h>

#include "SynthTestNodes.h"
#include "synth/Instrument.h"
#include "synth/Voice.h"

class InstrumentTest : public ::testing::Test {
 protected:
  InstrumentTest() {
    instrument.setSampleRate(44100.0f);
    instrument.setBlockSize(256);
    block.init(2, 256);
  }

  template <typename Make>
  void placeInVoices(int slot, Make make) {
    ::placeInVoices(instrument, slot, make);
  }

  void buildVoices(bool gated, float level = 1.0f) {
    placeInVoices(0, [&](Voice* voice) { return new ConstantSource(0, level, voice); });
    placeInVoices(32, [](Voice*) { return new ScalePass(32); });
    if (gated) {
      placeInVoices(8, [](Voice*) { return new GatePass(8); });
      instrument.queueNodeCommand(connectCommand(0, 0, 0, 8, 0));
      instrument.queueNodeCommand(connectCommand(0, 8, 0, 32, 0));
    } else {
      instrument.queueNodeCommand(connectCommand(0, 0, 0, 32, 0));
    }
    instrument.drainCommands();
  }

  // The voice sum (a real create command) feeding a pass-through output in slot 29.
  ScalePass* buildInstrumentOutput(float tail = 0.0f) {
    instrument.queueNodeCommand(createCommand(1, 4, 0));
    instrument.drainCommands();
    auto* output = new ScalePass(29, 1.0f, tail);
    instrument.audioGraph.place(output, 29);
    instrument.queueNodeCommand(connectCommand(1, 0, 0, 29, 0));
    instrument.drainCommands();
    return output;
  }

  void setting(int number, float value) { instrument.queueParameter(3000000 + number * 10, value); }

  void render() {
    block.clear();
    instrument.renderBlock(block);
  }

  int voiceIndex(const Voice* voice) const {
    for (int i = 0; i < Instrument::kVoiceCount; ++i)
      if (instrument.voices[i].get() == voice) return i;
    return -1;
  }

  Instrument instrument;
  SignalBuffer block;
};
