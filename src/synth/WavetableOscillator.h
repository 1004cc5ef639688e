#pragma once
// The synthesizer's main sound source: plays the tables of a wavetable bank with
// windowed-sinc interpolation at twice the sample rate, in up to four detuned unison
// copies or two stereo phases, then halves the rate with a half-band filter. Follows the
// voice pitch. The oscillator of the primary voice owns the banks and the spectrum chain;
// the same slot of every other voice plays the primary's banks.

#include <cstdint>
#include <memory>

#include "synth/Node.h"
#include "synth/SignalBuffer.h"
#include "synth/fx/HalfBandFilter.h"
#include "synth/wavetable/NoteTableGenerator.h"
#include "synth/wavetable/SpectrumChain.h"
#include "synth/wavetable/WavetableBank.h"

class WavetableOscillator : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kCoarse = 1, kFine, kUnisonMode, kDetune, kSpread, kTableMode, kStereoMode, kProfile, kPartialWidth,
    kWidthExponent, kKeyWidthBase, kWidthByOctave, kShiftAmount, kShiftExponent, kShiftSeed, kStretch,
    kFirstStage  // then operation, x, y and z of each of the seven spectrum stages
  };
  static constexpr int kStageParams = 4;
  static constexpr int kCopies = 4;
  static constexpr int kOversampledFrames = 512;

  WavetableOscillator(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  // Voices' oscillators decimate side by side in vector lanes.
  void processTogether(Node* const* nodes, int count) override;
  // 1 coarse, 2 fine, 3 unison mode, 4 detune, 5 spread, 6 table mode, 7 stereo mode;
  // primary only: 8-16 the note bank's generator settings, 17 on the spectrum stages.
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  bool isSounding(bool query) override;
  bool isEnvelopeGated() override { return false; }
  // Primary only: rebuilds the spectrum and regenerates the tables while they are dirty.
  void update() override;

  double tablePhase[kCopies] = {};
  double tableCycle[kCopies] = {1.0, 1.0, 1.0, 1.0};
  int32_t coarse = 0;
  float fine = 0.0f;
  HalfBandFilter decimator;
  SignalBuffer oversampled;     // 2 x 512
  SignalBuffer crossfadeBlock;  // 1 x 512
  bool primary;
  bool tablesDirty = true;
  WavetableOscillator* owner;  // the primary oscillator of this slot (this one when primary)
  WavetableBank* smallBank;
  WavetableBank* noteBank;
  int32_t tableMode = 0;
  int32_t stereoMode = 0;
  int32_t unisonMode = 0;
  float detune = 0.0f;
  float spread = 0.0f;
  uint32_t phaseSeed = 0xCE2A1CCAu;

 private:
  // The block at twice the rate, in `oversampled`, before the decimator halves it.
  void renderOversampled();
  void resetPhases();
  float frequencyAt(int t) const;
  // Table of the bank in use for frequency f (a note-bank fetch may wait for the worker).
  int noteTableIndex(float f) const;
  const Wavetable& tableFor(float f);
  // Copy k with offset o (Hz) added into `out`, with a crossfade to the next note table.
  void renderCopy(int k, float offset, float* out);
  // Oscillates copy k over the block from `phase`, adding into `out`; returns the phase reached.
  double oscillate(const Wavetable& table, double phase, float offset, float* out) const;

  // Owned by the primary only.
  std::unique_ptr<WavetableBank> ownSmallBank_;
  std::unique_ptr<WavetableBank> ownNoteBank_;
  std::unique_ptr<SpectrumChain> spectrum_;
  NoteTableSettings noteSettings_;
};
