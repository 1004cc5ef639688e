// One 256-frame stereo block of a filter under modulation, of the delay and of the chorus,
// built by the commands a song sends, on a noise input.

#include <benchmark/benchmark.h>

#include <cfenv>

#include "EffectBench.h"

namespace {

// An instrument-level LFO in modulator slot 3 routed to modulation slot `slot` of the effect.
void modulateByLfo(Instrument& instrument, int slot, float rate, float amount) {
  instrument.queueNodeCommand(benchNodeCommand(2, kActionCreate, 0, 3));
  const float lfo[] = {0, 0, rate, 1};  // sine, free rate, amplitude 1
  for (int n = 0; n < 4; ++n) instrument.queueParameter(2003000 + 10 * (n + 1), lfo[n]);
  ModulationCommand route;
  route.operation = kModulationAdd;
  route.targetId = 1029000 + slot;
  route.sourceId = 2003000;
  route.amount = amount;
  instrument.queueModulation(route);
  instrument.drainCommands();
}

void run(benchmark::State& state, Instrument& instrument, Node* node) {
  std::fesetround(FE_TOWARDZERO);
  for (auto _ : state) {
    instrument.modulationGraph.process();
    node->process();
    instrument.songBeat += instrument.beatsPerSecond * (256.0f / 44100.0f);
    benchmark::DoNotOptimize(node->outputs[0]->channel[0][255]);
  }
  std::fesetround(FE_TONEAREST);
}

// 24 dB low-pass with resonance, its cutoff swept over four octaves at 5 Hz: the
// refinement keeps eight segments per block.
void filterUnderModulation(benchmark::State& state) {
  Instrument instrument;
  Node* filter = instrumentEffect(instrument, 1, {0, 2, 60, 6, 0.5f, 0});
  modulateByLfo(instrument, 1, 5.0f, 48.0f);
  run(state, instrument, filter);
}
BENCHMARK(filterUnderModulation);

// The same filter swept over seven octaves at 20 Hz: segments of 4 samples at the
// fastest, a design every 4 samples per channel.
void filterFastSweep(benchmark::State& state) {
  Instrument instrument;
  Node* filter = instrumentEffect(instrument, 1, {0, 2, 40, 6, 0.5f, 0});
  modulateByLfo(instrument, 1, 20.0f, 84.0f);
  run(state, instrument, filter);
}
BENCHMARK(filterFastSweep);

// The pad's 12 dB low-pass with its resonance section, unmodulated: one design and one
// coefficient glide over the block per channel, two sections a channel.
void filterSteady(benchmark::State& state) {
  Instrument instrument;
  Node* filter = instrumentEffect(instrument, 1, {0, 1, 90, 2, 0.3f, 0});
  run(state, instrument, filter);
}
BENCHMARK(filterSteady);

// 0.3 s ping-pong echo with both feedback filters at second order.
void delayBlock(benchmark::State& state) {
  Instrument instrument;
  Node* delay = instrumentEffect(instrument, 10, {0, 0.3f, -3, 0, -6, 2, 2, 48, 2, 100});
  run(state, instrument, delay);
}
BENCHMARK(delayBlock);

// Four taps per channel swept at 0.5 Hz with five octaves of noise each.
void chorusBlock(benchmark::State& state) {
  Instrument instrument;
  Node* chorus = instrumentEffect(instrument, 11, {4, 0.015f, 0.004f, 0.5f, 1, 0.5f, 0.001f, 0, -3, 2, 0.5f});
  run(state, instrument, chorus);
}
BENCHMARK(chorusBlock);

}  // namespace
