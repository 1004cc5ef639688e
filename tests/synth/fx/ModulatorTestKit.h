#pragma once
// Modulators built by the commands a song sends (create, parameters 1 ... n, connect),
// in an instrument whose voices hold a stand-in sound so that a held note keeps the
// instrument and voice 0 rendering. Blocks run through the song's block step, which
// also advances the song position.

#include <initializer_list>
#include <vector>

#include "../InstrumentTestKit.h"
#include "music/SongSequencer.h"
#include "synth/ParameterId.h"

class ModulatorTest : public InstrumentTest {
 protected:
  ModulatorTest() {
    instrument.tempoBpm = 120.0f;
    instrument.beatsPerSecond = 2.0f;
    buildVoices(false);
    buildInstrumentOutput();
  }

  // A modulation-section node: slots 0-15 at instrument level, 16-31 in every voice.
  void create(int code, int slot, std::initializer_list<float> parameters) {
    instrument.queueNodeCommand(createCommand(2, code, slot));
    int number = 1;
    for (float value : parameters) instrument.queueParameter(parameterId(2, slot, number++), value);
    instrument.drainCommands();
  }
  void set(int slot, int number, float value) { instrument.queueParameter(parameterId(2, slot, number), value); }
  void wire(int source, int target, int input) {
    instrument.queueNodeCommand(connectCommand(2, source, 0, target, input));
    instrument.drainCommands();
  }

  // The node in a modulation slot: the instrument's, or voice 0's for slots from 16.
  Node* modulator(int slot) {
    return slot < 16 ? instrument.modulationGraph.slots[slot] : instrument.voices[0]->modulationGraph.slots[slot];
  }
  const SignalBuffer& signal(int slot) { return *modulator(slot)->outputs[0]; }

  // One block as the song renders it.
  void step() {
    Instrument* players[] = {&instrument};
    renderMixedBlock(players, 1, block, 1.0f, samples);
  }
  // The control signal of a slot at every sample of the next `blocks` blocks.
  std::vector<float> trace(int slot, int blocks) {
    std::vector<float> values;
    for (int b = 0; b < blocks; ++b) {
      step();
      for (int t = 0; t < 256; ++t) values.push_back(signal(slot).sampleAt(t));
    }
    return values;
  }

  int16_t samples[2 * 256];
};
