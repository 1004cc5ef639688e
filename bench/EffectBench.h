#pragma once
// Effect benchmarks build their node by the commands a song sends: the node of a type
// code in slot 29 of the instrument graph, reading the voice sum in slot 0 filled with
// noise, at 120 beats per minute.

#include <cstdint>
#include <initializer_list>

#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/SignalBuffer.h"

inline NodeCommand benchNodeCommand(int section, int action, int typeCode, int index, int target = 0) {
  NodeCommand command;
  command.section = section;
  command.action = action;
  command.typeCode = typeCode;
  command.index = index;
  command.targetIndex = target;
  return command;
}

// The song's sample rate and block size, at 120 beats per minute.
inline void prepareBenchInstrument(Instrument& instrument) {
  instrument.setSampleRate(44100.0f);
  instrument.setBlockSize(256);
  instrument.beatsPerSecond = 2.0f;
}

// Parameters are given in order from number 1.
inline Node* instrumentEffect(Instrument& instrument, int code, std::initializer_list<float> parameters) {
  prepareBenchInstrument(instrument);
  instrument.queueNodeCommand(benchNodeCommand(1, kActionCreate, 4, 0));
  instrument.queueNodeCommand(benchNodeCommand(1, kActionCreate, code, 29));
  instrument.queueNodeCommand(benchNodeCommand(1, kActionConnect, 0, 0, 29));
  int number = 1;
  for (float value : parameters) instrument.queueParameter(1029000 + 10 * number++, value);
  instrument.drainCommands();
  SignalBuffer* input = instrument.audioGraph.slots[0]->outputs[0];
  uint32_t seed = 1;
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < 256; ++j) {
      seed = seed * 1234567u + 890123u;
      input->channel[c][j] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
  return instrument.audioGraph.slots[29];
}
