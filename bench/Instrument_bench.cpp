// One block of the show's pad: six held notes of its voice (two phases of a note table,
// 12 dB low-pass with its resonance section, amplitude envelope, level), summed by the
// voice mix, as Instrument::renderBlock renders it; the argument is the number of helper
// threads that render voices beside the calling thread (0: one voice after another).

#include <benchmark/benchmark.h>

#include <cfenv>
#include <thread>
#include <vector>

#include "EffectBench.h"
#include "synth/VoiceTeam.h"

namespace {

void padChordBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  Instrument instrument;
  prepareBenchInstrument(instrument);
  // Voice: oscillator 0 -> filter 1 -> envelope 2 -> level 32; instrument: voice mix 0 -> level 29.
  const int voiceNodes[][2] = {{0, 16}, {1, 1}, {2, 2}, {32, 5}};  // slot, type code
  for (const auto& node : voiceNodes) instrument.queueNodeCommand(benchNodeCommand(0, kActionCreate, node[1], node[0]));
  const int voiceWires[][2] = {{0, 1}, {1, 2}, {2, 32}};
  for (const auto& wire : voiceWires) instrument.queueNodeCommand(benchNodeCommand(0, kActionConnect, 0, wire[0], wire[1]));
  instrument.queueNodeCommand(benchNodeCommand(1, kActionCreate, 4, 0));
  instrument.queueNodeCommand(benchNodeCommand(1, kActionCreate, 5, 29));
  instrument.queueNodeCommand(benchNodeCommand(1, kActionConnect, 0, 0, 29));
  // Node slot, parameter number, value: note table in stereo phases of a saw spectrum with
  // wide partials; low-pass 30 semitones over the note, 2 dB resonance; 0.5 s attack.
  const float parameters[][3] = {{0, 6, 1},  {0, 7, 1},   {0, 9, 2.5f},  {0, 10, 0.8f}, {0, 13, 0.002f},
                                 {0, 14, 1}, {0, 17, 1},  {1, 2, 1},     {1, 3, 30},    {1, 4, 2},
                                 {1, 5, 0.3f}, {2, 5, 0.5f}, {2, 6, 1}, {2, 7, -3}, {2, 8, 1.2f},
                                 {32, 1, -16.5f}};
  for (const auto& p : parameters)
    instrument.queueParameter(static_cast<int>(p[0]) * 1000 + static_cast<int>(p[1]) * 10, p[2]);
  instrument.drainCommands();
  instrument.prepareNodes();
  for (int note : {53, 56, 60, 65, 68, 72}) instrument.queueNoteOn(note, 100);
  SignalBuffer block;
  block.init(2, 256);
  // Past the attack and decay (the first block waits for the notes' tables).
  for (int b = 0; b < 300; ++b) instrument.renderBlock(block);

  VoiceTeam team;
  std::vector<std::thread> helpers;
  if (state.range(0) > 0) {
    instrument.voiceTeam = &team;
    team.open();
    for (int h = 0; h < state.range(0); ++h)
      helpers.emplace_back([&team] {
        std::fesetround(FE_TOWARDZERO);
        team.help();
      });
  }
  for (auto _ : state) {
    block.clear();
    instrument.renderBlock(block);
    benchmark::DoNotOptimize(block.channel[0][255]);
  }
  team.close();
  for (std::thread& helper : helpers) helper.join();
  instrument.voiceTeam = nullptr;
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(padChordBlock)->Arg(0)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
