// One block of a WavetableOscillator in four unison copies, one 65536-sample note table,
// and one small-bank generation, from a sawtooth spectrum.

#include <benchmark/benchmark.h>

#include <cfenv>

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

void unisonBlock(benchmark::State& state) {
  std::fesetround(FE_TOWARDZERO);
  Instrument instrument;
  instrument.setSampleRate(44100.0f);
  instrument.setBlockSize(256);
  instrument.queueNodeCommand(benchNodeCommand(0, kActionCreate, 16, 32));
  const float parameters[][2] = {{3, 2}, {4, 3}, {5, 7}, {17, 1}};  // 4 copies, detune, spread, saw
  for (const auto& p : parameters) instrument.queueParameter(32 * 1000 + static_cast<int>(p[0]) * 10, p[1]);
  instrument.drainCommands();
  instrument.prepareNodes();
  instrument.queueNoteOn(60, 100);
  SignalBuffer block;
  block.init(2, 256);
  instrument.renderBlock(block);  // sets the voice pitch
  Node* oscillator = instrument.voices[0]->audioGraph.slots[32];
  for (auto _ : state) {
    oscillator->process();
    benchmark::DoNotOptimize(oscillator->outputs[0]->channel[0][255]);
  }
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(unisonBlock)->Unit(benchmark::kMicrosecond);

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
