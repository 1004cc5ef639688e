// One block of a WavetableOscillator in four unison copies and in the two stereo phases
// of a note table, one 65536-sample note table, and one small-bank generation, from a
// sawtooth spectrum.

#include <benchmark/benchmark.h>

#include <cfenv>
#include <initializer_list>
#include <utility>

#include "EffectBench.h"
#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/SignalBuffer.h"
#include "synth/Voice.h"
#include "synth/wavetable/NoteTableGenerator.h"
#include "synth/wavetable/PartialPhaseSets.h"
#include "synth/wavetable/WavetableBank.h"

namespace {

PartialSpectrum sawSpectrum() {
  PartialSpectrum spectrum(256);
  for (int p = 0; p < 256; ++p) spectrum.amplitude[p] = 1.0f / static_cast<float>(p + 1);
  return spectrum;
}

// A primary voice's oscillator given its parameters (number, value), playing note 60.
struct OscillatorBench {
  explicit OscillatorBench(std::initializer_list<std::pair<int, float>> parameters) {
    prepareBenchInstrument(instrument);
    instrument.queueNodeCommand(benchNodeCommand(0, kActionCreate, 16, 32));
    for (const auto& p : parameters) instrument.queueParameter(32 * 1000 + p.first * 10, p.second);
    instrument.drainCommands();
    instrument.prepareNodes();
    instrument.queueNoteOn(60, 100);
    SignalBuffer block;
    block.init(2, 256);
    instrument.renderBlock(block);  // sets the voice pitch and waits for the note's table
    oscillator = instrument.voices[0]->audioGraph.slots[32];
  }

  void run(benchmark::State& state) {
    for (auto _ : state) {
      oscillator->process();
      benchmark::DoNotOptimize(oscillator->outputs[0]->channel[0][255]);
    }
  }

  Instrument instrument;
  Node* oscillator;
};

void unisonBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  OscillatorBench bench({{3, 2}, {4, 3}, {5, 7}, {17, 1}});  // 4 copies, detune, spread, saw
  bench.run(state);
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(unisonBlock)->Unit(benchmark::kMicrosecond);

// The pad's setting: two phases of the note table, one a channel.
void noteStereoBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  OscillatorBench bench({{6, 1}, {7, 1}, {9, 2.5f}, {10, 0.8f}, {17, 1}});  // note bank, stereo, saw
  bench.run(state);
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(noteStereoBlock)->Unit(benchmark::kMicrosecond);

void noteTable(benchmark::State& state) {
  buildPartialPhaseSets();
  const PartialSpectrum spectrum = sawSpectrum();
  NoteTableSettings settings;
  settings.partialWidth = 3.0f;
  settings.widthExponent = 0.6f;
  settings.shiftAmount = 0.002f;
  settings.shiftExponent = 1.0f;
  NoteTableGenerator generator;
  Wavetable table(60, 65536, 24);
  for (auto _ : state) {
    generator.make(table, spectrum, 1.0f, settings);
    benchmark::DoNotOptimize(table.data()[100]);
  }
}
BENCHMARK(noteTable)->Unit(benchmark::kMillisecond);

void smallBank(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  const PartialSpectrum spectrum = sawSpectrum();
  WavetableBank bank(1024, 24, WavetableBankKind::kSmall);
  for (auto _ : state) {
    bank.generate(spectrum, 1.0f);
    benchmark::DoNotOptimize(bank.table(0).data()[7]);
  }
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(smallBank)->Unit(benchmark::kMicrosecond);

}  // namespace
