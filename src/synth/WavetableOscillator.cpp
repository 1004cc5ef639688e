/*
 * Renders a block of 512 frames at twice the sample rate, then lets the decimator halve it into
 * the output. A parameter change that affects the tables only raises a dirty flag; the next render
 * that finds it on the owner has the banks regenerated first. Each copy then picks a table by its
 * pitch, steps through it with a linearly ramped increment and keeps its phase for the next block.
 * That phase counts in samples of the table last played, so tablePhase and tableCycle must change
 * together. Voices reach shared banks by raw pointers, so the owner has to outlive them.
 */
#include "synth/WavetableOscillator.h"

#include <cmath>
#include <cstring>

#include "base/Noise.h"
#include "synth/Conversions.h"
#include "synth/Instrument.h"
#include "synth/Oscillator.h"
#include "synth/SincTable.h"
#include "synth/Voice.h"

namespace {

// MIDI note 0: 440 Hz five and three quarter octaves down.
const float kNoteZeroFrequency = static_cast<float>(440.0 * std::pow(2.0, -5.75));

// floor(v) clamped to 0 ... count - 1; a frequency of 0 or less picks table 0.
int clampedIndex(float v, int count) {
  float whole = std::floor(v);
  // The negated test also sends a NaN, such as the logarithm of a negative frequency, to 0. Both
  // limits come before the cast, which is undefined for values an int cannot hold.
  if (!(whole > 0.0f)) return 0;
  if (whole > static_cast<float>(count - 1)) return count - 1;
  return static_cast<int>(whole);
}

// Looks in the same slot of voice 0, so that voice's graph has to be filled before the others are
// built. An empty slot or another kind of node gives null, and the constructor falls back to banks
// of its own.
WavetableOscillator* primaryOf(Instrument* instrument, int nodeIndex) {
  if (!instrument) return nullptr;
  Node* node = instrument->voices[0]->audioGraph.slots[nodeIndex];
  return dynamic_cast<WavetableOscillator*>(node);
}

}  // namespace

WavetableOscillator::WavetableOscillator(Instrument* instrument, Voice* voice, int nodeIndex, int section,
                                         int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 1), primary(voice && voice->primary) {
  decimator.design(HalfBandFilter::kTransition, HalfBandFilter::kAttenuation);
  oversampled.init(2, kOversampledFrames);
  crossfadeBlock.init(1, kOversampledFrames);
  owner = primary ? this : primaryOf(instrument, nodeIndex);
  if (!owner) owner = this;  // no primary in this slot: play banks of its own
  // Testing owner instead of primary covers the fallback too: setParameter and update use the
  // banks and the spectrum chain whenever owner is this.
  if (owner == this) {
    ownSmallBank_ = std::make_unique<WavetableBank>(WavetableBank::kSmallBaseLength, WavetableBank::kGuard,
                                                    WavetableBankKind::kSmall);
    ownNoteBank_ = std::make_unique<WavetableBank>(WavetableBank::kNoteBaseLength, WavetableBank::kGuard,
                                                   WavetableBankKind::kNote);
    spectrum_ = std::make_unique<SpectrumChain>();
  }
  smallBank = owner->ownSmallBank_.get();
  noteBank = owner->ownNoteBank_.get();
}

void WavetableOscillator::setParameter(int index, float value) {
  switch (index) {
    case kCoarse:
      coarse = roundHalfAway(value);
      return;
    case kFine:
      fine = value;
      return;
    case kUnisonMode:
      unisonMode = saturatingInt(value);
      resetPhases();
      return;
    case kDetune:
      detune = value;
      return;
    case kSpread:
      spread = value;
      return;
    case kTableMode:
      tableMode = saturatingInt(value);
      // Switching to mode 1 needs a rebuild because update skips the note bank in the other modes.
      tablesDirty = true;
      resetPhases();
      return;
    case kStereoMode:
      stereoMode = saturatingInt(value);
      resetPhases();
      return;
    default:
      break;
  }
  // Slots from kProfile on describe the shared tables, so only the owner takes them; the slots
  // above are kept per voice.
  if (owner != this || index < kProfile) return;
  NoteTableSettings& s = noteSettings_;
  switch (index) {
    case kProfile:
      s.profile = saturatingInt(value);
      break;
    case kPartialWidth:
      s.partialWidth = value;
      break;
    case kWidthExponent:
      s.widthExponent = value;
      break;
    case kKeyWidthBase:
      s.keyWidthBase = value;
      break;
    case kWidthByOctave:
      s.widthByOctave = saturatingInt(value);
      break;
    case kShiftAmount:
      s.shiftAmount = value;
      break;
    case kShiftExponent:
      s.shiftExponent = value;
      break;
    case kShiftSeed:
      s.shiftSeed = saturatingInt(value);
      break;
    case kStretch:
      s.stretch = value;
      break;
    default:
      // Slot 17 becomes 0, the first stage's operation, and slot 21 becomes 4, where the second
      // stage begins.
      spectrum_->set(index - kFirstStage, value);
      break;
  }
  tablesDirty = true;
}

void WavetableOscillator::noteOn(int /*note*/, int /*velocity*/) { resetPhases(); }

// The oscillator has no ending of its own: it sounds for as long as the caller says.
bool WavetableOscillator::isSounding(bool query) {
  soundingMemo = query;
  return query;
}

void WavetableOscillator::update() {
  if (owner != this) return;
  while (tablesDirty) {
    // Cleared before the work, not after, so that a change requested during generation is not
    // erased and gets another pass.
    tablesDirty = false;
    const PartialSpectrum& designed = spectrum_->build();
    smallBank->generate(designed, 1.0f);
    if (tableMode == 1) noteBank->generate(designed, 1.0f, noteSettings_);
  }
}

// A cycle of 1 means that the phases count whole cycles until renderCopy scales them to the first
// table played. In mode 1 the start is random and copy 1 sits half a cycle from copy 0: with a
// cycle of 2048 samples the 0.5 becomes 1024 samples.
void WavetableOscillator::resetPhases() {
  for (int k = 0; k < kCopies; ++k) {
    tablePhase[k] = 0.0;
    tableCycle[k] = 1.0;
  }
  if (tableMode == 1) {
    double u = noiseRandom(phaseSeed);
    tablePhase[0] = 65536.0 * u;
    tablePhase[1] = 65536.0 * u + 0.5;
  }
}

float WavetableOscillator::frequencyAt(int t) const { return pitchFrequency(*this, t, coarse, fine); }

int WavetableOscillator::noteTableIndex(float f) const {
  // One table per semitone, rounded down: 450 Hz gives 69.39 and so table 69, or the last table if
  // the bank has fewer.
  return clampedIndex(12.0f * logBase2(f / kNoteZeroFrequency), noteBank->tableCount());
}

const Wavetable& WavetableOscillator::tableFor(float f) {
  if (tableMode == 1) return noteBank->table(noteTableIndex(f));
  // One table per octave: at 48000 Hz the base is 46.875 Hz, so 1000 Hz gives 4.42 and picks table
  // 4.
  return smallBank->table(clampedIndex(logBase2(f / (sampleRate / 1024.0f)), smallBank->tableCount()));
}

void WavetableOscillator::process() {
  renderOversampled();
  decimator.downsample(oversampled, outputs[0]->channel);
}

// The arrays hold four entries, so count must not exceed 4, and every node must be a
// WavetableOscillator because the cast is unchecked. Only the listed nodes are rendered, so this
// one has to be among them to play.
void WavetableOscillator::processTogether(Node* const* nodes, int count) {
  HalfBandFilter* decimators[4];
  const SignalBuffer* sources[4];
  float* const* destinations[4];
  for (int k = 0; k < count; ++k) {
    auto& oscillator = *static_cast<WavetableOscillator*>(nodes[k]);
    oscillator.renderOversampled();
    decimators[k] = &oscillator.decimator;
    sources[k] = &oscillator.oversampled;
    destinations[k] = oscillator.outputs[0]->channel;
  }
  HalfBandFilter::downsampleGroup(decimators, sources, destinations, count);
}

void WavetableOscillator::renderOversampled() {
  if (owner->tablesDirty) owner->update();
  // renderCopy adds to the buffer, so the previous block must be gone before the first copy.
  oversampled.clear();
  float* left = oversampled.channel[0];
  float* right = oversampled.channel[1];
  bool leftToRight = true;
  if (tableMode == 1) {
    renderCopy(0, 0.0f, left);
    if (stereoMode == 1) {
      renderCopy(1, 0.0f, right);
      leftToRight = false;
    }
  } else {
    switch (unisonMode) {
      case 0:
        renderCopy(0, 0.0f, left);
        break;
      case 1:
        renderCopy(0, -detune, left);
        renderCopy(1, detune, left);
        break;
      case 2:
        // With detune 3 and spread 1 the offsets are -4, 2, -2 and 4 Hz. Mode 4 uses the same
        // four, with -4 and 2 on the left and -2 and 4 on the right.
        renderCopy(0, -detune - spread, left);
        renderCopy(1, detune - spread, left);
        renderCopy(2, spread - detune, left);
        renderCopy(3, detune + spread, left);
        break;
      case 3:
        renderCopy(0, -detune, left);
        renderCopy(1, detune, right);
        leftToRight = false;
        break;
      case 4:
        renderCopy(0, -detune - spread, left);
        renderCopy(1, detune - spread, left);
        renderCopy(2, spread - detune, right);
        renderCopy(3, detune + spread, right);
        leftToRight = false;
        break;
      default:
        // An unknown mode renders nothing, and both channels are already cleared, so there is
        // nothing to copy across.
        leftToRight = false;
        break;
    }
  }
  if (leftToRight) std::memcpy(right, left, sizeof(float) * kOversampledFrames);
}

void WavetableOscillator::renderCopy(int k, float offset, float* out) {
  const Wavetable& table = tableFor(frequencyAt(0) + offset);
  const double cycle = table.cycleLength;
  // Keeps the place within the waveform when the table changes: phase 300 in a cycle of 1024
  // becomes 600 in a cycle of 2048.
  if (cycle != tableCycle[k]) {
    tablePhase[k] = std::fmod(cycle / tableCycle[k] * tablePhase[k], table.length);
    tableCycle[k] = cycle;
  }
  const double start = tablePhase[k];
  tablePhase[k] = oscillate(table, start, offset, out);
  if (tableMode != 1) return;

  // The pitch reaches another note table within the block: fade over to it.
  const Wavetable& next = tableFor(frequencyAt(256) + offset);
  if (&next == &table) return;
  crossfadeBlock.clear();
  float* faded = crossfadeBlock.channel[0];
  // The second pass begins at the same point of the waveform as the first, hence start and not the
  // phase just stored. Its end phase is dropped: the stored one stays in the first table's units,
  // matching tableCycle, and the next block converts it.
  oscillate(next, std::fmod(start * next.cycleLength / tableCycle[k], next.length), offset, faded);
  for (int i = 0; i < kOversampledFrames; ++i) {
    float u = static_cast<float>(i) / static_cast<float>(kOversampledFrames);
    float v = 3.0f * u * u - 2.0f * u * u * u;
    // This also scales what is already in out, which works because mode 1 puts a single copy into
    // each channel. The weight is 0 at frame 0, 0.156 at frame 128 and 0.5 at frame 256.
    out[i] = v * faded[i] + (1.0f - v) * out[i];
  }
}

// The wide reads' eight-float vectors stay inside the inlined reads (see SincTable.h).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The oscillator's frames: the read positions frame by frame, each segment's increment
// ramped linearly from its start to the next segment's, and the reads four frames at a
// time as their positions are known (kept in registers); returns the phase reached. `Read`
// is a form of sincInterpolateFour.
template <void (*Read)(const SincTable&, const float*, ReadPositions, float*)>
[[gnu::always_inline]] inline double oscillateFrames(const SincTable& sinc, const float* samples, double length,
                                                     double phase, const double* increments, int points, int step,
                                                     float* out) {
  const int frames = 2 * step;  // a segment's
  int segment = 0, left = 0;
  double w = 0.0, dw = 0.0;
  // The position of the next frame; the phase moves on past it.
  auto advance = [&]() __attribute__((always_inline)) {
    if (left == 0) {
      w = increments[segment];
      // With a step of 64 a segment has 128 frames, so going from 1.0 to 1.5 adds 0.00390625 per
      // frame. Reloading w at each segment keeps rounding errors from building up over the block.
      dw = (increments[segment + 1] - w) / frames;
      // A pitch that is no number (a NaN modulation) holds the phase where it is.
      if (!std::isfinite(w) || !std::isfinite(dw)) w = dw = 0.0;
      ++segment;
      left = frames;
    }
    --left;
    const double at = phase;
    phase += w;
    w += dw;
    // A negative frequency runs backwards and wraps at 0 the same way; a step longer than
    // the table (a pitch far above the audible range) wraps by fmod.
    if (phase > length) {
      phase -= length;
      if (phase > length) phase = std::fmod(phase, length);
    } else if (phase < 0.0) {
      phase += length;
      // fmod keeps the sign, so -3000 in a table of 2048 gives -952, and adding the length brings
      // it to 1096.
      if (phase < 0.0) phase = std::fmod(phase, length) + length;
    }
    return at;
  };
  for (int frame = 0; frame < points * frames; frame += 4) {
    // Separate declarators are evaluated in order, so a to d are the positions of four consecutive
    // frames.
    const double a = advance(), b = advance(), c = advance(), d = advance();
    Read(sinc, samples, ReadPositions{a, b, c, d}, out + frame);
  }
  return phase;
}

double oscillateNarrow(const SincTable& sinc, const float* samples, double length, double phase,
                       const double* increments, int points, int step, float* out) {
  return oscillateFrames<sincInterpolateFour>(sinc, samples, length, phase, increments, points, step, out);
}

// The same frames in eight-float registers where the processor has them.
__attribute__((target("avx"))) double oscillateWide(const SincTable& sinc, const float* samples, double length,
                                                    double phase, const double* increments, int points, int step,
                                                    float* out) {
  return oscillateFrames<sincInterpolateFourWide>(sinc, samples, length, phase, increments, points, step, out);
}

// Asked once, while the program starts (hence the explicit detection).
const bool kWideReads = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

}  // namespace

double WavetableOscillator::oscillate(const Wavetable& table, double phase, float offset, float* out) const {
  const float cycle = static_cast<float>(table.cycleLength);
  // Each segment yields 2 * step frames, so points * step has to be 256 to fill the 512 frames of
  // the block.
  int points, step;
  modulationResolution(points, step);
  // The increment in table samples per oversampled frame at each segment end.
  double increments[257];
  // A segment needs the increment at both ends, hence points + 1 values and room for 256 segments.
  // The factor 0.5 accounts for the doubled rate: 750 Hz at 48000 Hz with a cycle of 2048 advances
  // 16 table samples per frame.
  for (int s = 0; s <= points; ++s)
    increments[s] = static_cast<double>((frequencyAt(s * step) + offset) / sampleRate * cycle * 0.5f);
  return (kWideReads ? oscillateWide : oscillateNarrow)(sincTable(), table.data(), table.length, phase, increments,
                                                        points, step, out);
}
