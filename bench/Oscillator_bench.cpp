// One 256-frame block of an Oscillator sawtooth, at middle C and at 4186 Hz (more steps).

#include <benchmark/benchmark.h>

#include <cfenv>

#include "EffectBench.h"
#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/SignalBuffer.h"
#include "synth/Voice.h"

namespace {

void sawBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  Instrument instrument;
  prepareBenchInstrument(instrument);
  instrument.queueNodeCommand(benchNodeCommand(0, kActionCreate, 0, 0));   // Oscillator, saw by default
  instrument.queueNodeCommand(benchNodeCommand(0, kActionCreate, 5, 32));  // voice output
  instrument.queueNodeCommand(benchNodeCommand(0, kActionConnect, 0, 0, 32));
  instrument.queueNoteOn(static_cast<int>(state.range(0)), 100);
  SignalBuffer block;
  block.init(2, 256);
  instrument.renderBlock(block);  // sets the voice pitch
  Node* oscillator = instrument.voices[0]->audioGraph.slots[0];
  for (auto _ : state) {
    oscillator->process();
    benchmark::DoNotOptimize(oscillator->outputs[0]->channel[0][255]);
  }
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(sawBlock)->Arg(60)->Arg(108);

}  // namespace
