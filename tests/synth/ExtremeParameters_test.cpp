// Every parameter of every synthesizer node at values that no content should hold, as a
// hand-edited song array or a parameter change could still send them: the node renders
// its notes and stops. These values once crashed, hung or overflowed a conversion; the
// sanitizer build reports any undefined conversion or stray index on the way.

#include <gtest/gtest.h>

#include <cmath>

#include "PatchTestKit.h"
#include "synth/SynthParameters.h"
#include "synth/WavetableOscillator.h"

namespace {

const float kExtremes[] = {1e30f, -1e30f, 1e9f, -2e9f, -300.0f, NAN, INFINITY, -INFINITY};

struct Placement {
  int section, slot;
};

// Where the node goes: voice audio after a saw in slot 0; instrument audio after the voice
// sum in slot 0; modulators in the voice's or the instrument's modulation graph.
Placement place(const SynthNodeSpec& type) {
  if (type.columns & columnBit(kColumnVoiceAudio)) return {0, 1};
  if (type.columns & columnBit(kColumnInstrumentAudio)) return {1, 1};
  if (type.columns & columnBit(kColumnVoiceModulator)) return {2, 16};
  return {2, 0};
}

void playWith(const SynthNodeSpec& type, int number, float value) {
  Patch patch;
  const Placement at = place(type);
  if (at.section == 0) {
    patch.create(0, 0, 0);  // a saw into the node
    patch.create(0, type.code, at.slot);
    patch.connect(0, 0, at.slot);
    patch.create(0, 5, 32);
    patch.connect(0, at.slot, 32);
  } else {
    patch.create(at.section, type.code, at.slot);
    if (at.section == 1) patch.connect(1, 0, at.slot);
  }
  // Note tables only for the note bank's own settings: they take a worker.
  if (type.code == 16 && at.section == 0) {
    const bool noteBank = number >= WavetableOscillator::kProfile && number <= WavetableOscillator::kStretch;
    patch.set(0, at.slot, WavetableOscillator::kTableMode, noteBank ? 1.0f : 0.0f);
    patch.set(0, at.slot, WavetableOscillator::kFirstStage, 1.0f);  // a sawtooth spectrum
  }
  patch.set(at.section, at.slot, number, value);
  patch.instrument.queueNoteOn(60, 100);
  for (int b = 0; b < 3; ++b) patch.render();
  patch.instrument.queueNoteOff(60);
  patch.render();
}

TEST(ExtremeParameters, EveryNodeRendersAnyValueOfEveryParameter) {
  for (const SynthNodeSpec& type : synthNodeSpecs())
    for (const ParameterSpec& p : type.params)
      for (float value : kExtremes) {
        SCOPED_TRACE(type.name + "." + p.name + " = " + std::to_string(value));
        playWith(type, p.slot, value);
      }
}

TEST(ExtremeParameters, InstrumentSettingsTakeAnyValue) {
  for (const ParameterSpec& p : instrumentSettingsSpec().params)
    for (float value : kExtremes) {
      SCOPED_TRACE(p.name + " = " + std::to_string(value));
      Patch patch;
      patch.create(0, 0, 0);
      patch.create(0, 5, 32);
      patch.connect(0, 0, 32);
      patch.set(3, 0, p.slot, value);
      for (int note : {60, 64, 60}) {
        patch.instrument.queueNoteOn(note, 100);
        patch.render();
      }
    }
}

}  // namespace
