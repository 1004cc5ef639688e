// One 256-frame stereo block of the reverb and of the distortion, built by the commands a
// song sends, on a noise input.

#include <benchmark/benchmark.h>

#include <cfenv>

#include "EffectBench.h"

namespace {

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
