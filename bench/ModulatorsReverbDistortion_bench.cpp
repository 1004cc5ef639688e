// One 256-frame stereo block of the reverb and of the distortion, built by the commands a
// song sends, on a noise input.

#include <benchmark/benchmark.h>

#include <cfenv>
#include <cstdint>
#include <initializer_list>

#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/SignalBuffer.h"

namespace {

NodeCommand nodeCommand(int action, int typeCode, int index, int target = 0) {
  NodeCommand command;
  command.section = 1;
  command.action = action;
  command.typeCode = typeCode;
  command.index = index;
  command.targetIndex = target;
  return command;
}

// The node of type `code` in slot 29 of the instrument graph, reading the voice sum in slot 0
// filled with noise.
Node* instrumentEffect(Instrument& instrument, int code, std::initializer_list<float> parameters) {
  instrument.setSampleRate(44100.0f);
  instrument.setBlockSize(256);
  instrument.queueNodeCommand(nodeCommand(kActionCreate, 4, 0));
  instrument.queueNodeCommand(nodeCommand(kActionCreate, code, 29));
  instrument.queueNodeCommand(nodeCommand(kActionConnect, 0, 0, 29));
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

void run(benchmark::State& state, Node* node) {
  for (auto _ : state) {
    node->process();
    benchmark::DoNotOptimize(node->outputs[0]->channel[0][255]);
  }
}

void reverbBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  Instrument instrument;
  // Room shape 0, matrix 12, 30 m, -20 / -60 dB/s, modulated at 0.4 Hz.
  Node* reverb = instrumentEffect(instrument, 12, {0, 12, 30, -20, -60, 0.4f, 0.002f, 30, 10, 0, -6});
  run(state, reverb);
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(reverbBlock);

// Shape 0, 1 or 2 at 12 dB drive: four half-band stages and 2 x 1024 shaped samples.
void distortionBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  Instrument instrument;
  Node* distortion = instrumentEffect(instrument, 15, {static_cast<float>(state.range(0)), 12, -6, 0.4f});
  run(state, distortion);
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(distortionBlock)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
