/*
 * Holds the table of synthesizer nodes that can be created: for each type its name, type code,
 * permitted graph columns, and the ranges, units and descriptions of its parameters. buildSpecs()
 * assembles the rows, taking the longer parameter lists from envelopeParams(), oscillatorParams()
 * and wavetableParams(); annotated() then joins in the texts of kNodeNotes by name.
 * synthNodeSpecs() does this on its first call and afterwards hands out the same constant list, so
 * callers may keep references into it. instrumentSettingsSpec() keeps a separate record, outside
 * that list, for settings that belong to no graph column.
 */
#include "synth/SynthParameters.h"

#include "synth/EnvelopeCurve.h"
#include "synth/Instrument.h"
#include "synth/Oscillator.h"
#include "synth/VoiceNodes.h"
#include "synth/WavetableOscillator.h"
#include "synth/fx/AmplitudeModulation.h"
#include "synth/fx/ArithmeticNodes.h"
#include "synth/fx/BeatDivisions.h"
#include "synth/fx/Chorus.h"
#include "synth/fx/Delay.h"
#include "synth/fx/Distortion.h"
#include "synth/fx/Equalizer.h"
#include "synth/fx/Filter.h"
#include "synth/fx/LFO.h"
#include "synth/fx/Mixer.h"
#include "synth/fx/Reverb.h"
#include "synth/fx/SampleAndHold.h"
#include "synth/fx/StereoNodes.h"
#include "synth/wavetable/SpectrumChain.h"

namespace {

using Params = std::vector<ParameterSpec>;

// Masks for SynthNodeSpec::columns. The enum counts from 0, so the bits are 1 for voice audio, 2
// for instrument audio, 4 for instrument modulators and 8 for voice modulators; reordering
// NodeColumn changes these values but not the rows that use the names.
constexpr unsigned kVoiceAudio = columnBit(kColumnVoiceAudio);
constexpr unsigned kInstrumentAudio = columnBit(kColumnInstrumentAudio);
// 1 | 2 = 3: the type may be created in a voice's audio graph as well as in the instrument's.
constexpr unsigned kAudio = kVoiceAudio | kInstrumentAudio;
constexpr unsigned kVoiceModulator = columnBit(kColumnVoiceModulator);
// 4 | 8 = 12: the type may be created as a modulator of the instrument or of a voice.
constexpr unsigned kModulator = columnBit(kColumnInstrumentModulator) | kVoiceModulator;

// Common bounds. Levels and gains in decibels: -160 dB is below the 16-bit floor, +48 dB
// is far past clipping, and 10^(x/20) stays a normal float on both sides.
constexpr double kMinDecibels = -160.0, kMaxDecibels = 48.0;
constexpr double kMaxSeconds = 60.0;         // envelope segments and glides
// Used with both signs, so coarse tuning scales the frequency by 2^(-64/12) to 2^(64/12), about
// 1/40 to 40.
constexpr double kMaxSemitones = 64.0;       // coarse tuning: the pitch stays inside the audible range
// Shared by the rates of the LFO, sample-and-hold, chorus and reverb, and with both signs by the
// LFO's rateDepth.
constexpr double kMaxModulatorRate = 1000.0; // Hz; modulators are read a few points per block
// Integers held by float parameters stay exact up to 2^24.
constexpr double kMaxSeed = 16777216.0;
// The bound follows BeatDivisions, but the descriptions below spell out "1 to 19" as plain text,
// so a change of kLast needs those texts edited too.
constexpr double kMaxDivision = BeatDivisions::kLast;

// Builds the row of a parameter given in decibels. As 0 dB is a factor of 1, a level left out of a
// record, and so written as 0, passes the signal unchanged instead of muting it. The bounds
// correspond to factors of 10^(-160/20) = 0.00000001 and 10^(48/20), about 251; a caller replaces
// the default meaning where "passes" does not fit, as the envelope's sustain level does.
ParameterSpec level(int slot, const char* name, const char* meaning = "0 passes at full level") {
  return {slot, name, 'f', kMinDecibels, kMaxDecibels, "dB", 0, meaning};
}

// Serves two node types with one slot layout: gain true for ASDRGain, false for the modulator
// Envelope. Only sustainLevel and sustainSlope differ, in decibels for the first and as plain
// values for the second. The modulator's slope starts at -0.99 because its logarithm needs x + 1
// above 0: -0.99 gives 20 log10(0.01) = -40, 0 gives 0, and 100 gives about 40, while -1 would
// give minus infinity.
Params envelopeParams(bool gain) {
  using E = EnvelopeSettings;
  // The rows must stay in slot order, since readers find slot n at params[n - 1]; a new envelope
  // setting goes in at the position of its slot number. The three curve parameters accept 0
  // because every range has to hold it, yet 0 is their degenerate end, so a record that shapes its
  // segments has to give them explicitly.
  return {
      {E::kCurveMode, "curveMode", 'e', 0, 1, "", 0, "segment shape: 0 exponential, 1 rational"},
      {E::kReleaseMode, "releaseMode", 'e', 0, 2, "", 0, "0 a plain exponential fall, 1 and 2 the release shaped as curveMode says"},
      {E::kHoldMode, "holdMode", 'e', 0, 2, "", 0, "0 holds for holdTime after the attack; 1 no hold and no sustain slope; 2 no hold"},
      {E::kDelayMode, "delayMode", 'e', 0, 1, "", 0, "0 uses delayTime and releaseDelay, 1 ignores both"},
      {E::kAttackTime, "attackTime", 'f', 0, kMaxSeconds, "s", 0, "rise from silence to full; 0 starts at full"},
      {E::kDecayTime, "decayTime", 'f', 0, kMaxSeconds, "s", 0, "fall from full to the sustain level; 0 jumps"},
      gain ? level(E::kSustainLevel, "sustainLevel", "level while the note is held; 0 is full")
           : ParameterSpec{E::kSustainLevel, "sustainLevel", 'f', 0, 1, "", 0, "value while the note is held"},
      {E::kReleaseTime, "releaseTime", 'f', 0, kMaxSeconds, "s", 0, "fall after the note ends; with its curve this decides when the voice stops"},
      // The gain's slope in dB per second; the modulator's x is stored as 20 log10(x + 1).
      gain ? ParameterSpec{E::kSustainSlope, "sustainSlope", 'f', -200, 200, "dB/s", 0,
                           "how the level moves while the note is held (below 0 it fades); 0 holds it"}
           : ParameterSpec{E::kSustainSlope, "sustainSlope", 'f', -0.99, 100, "", 0,
                           "the held value grows by the factor 1 + sustainSlope per second (below 0 it shrinks); 0 holds it"},
      {E::kHoldTime, "holdTime", 'f', 0, kMaxSeconds, "s", 0, "time at full between attack and decay"},
      {E::kAttackCurve, "attackCurve", 'f', 0, 1, "", 0, "how far the exponential attack gets in its time; 0 barely moves: give 0.5"},
      {E::kDecayCurve, "decayCurve", 'f', 0, 1, "", 0, "as attackCurve, for the decay"},
      {E::kReleaseCurve, "releaseCurve", 'f', 0, 1, "", 0, "as attackCurve, for the release; 0 makes a release crawl for hours, so the note never ends"},
      {E::kDelayTime, "delayTime", 'f', 0, kMaxSeconds, "s", 0, "silence before the attack"},
      {E::kReleaseDelay, "releaseDelay", 'f', 0, kMaxSeconds, "s", 0, "time the release waits after the note ends"},
  };
}

Params oscillatorParams() {
  using O = Oscillator;
  // Several rows matter for one waveform only, as their texts say. A pulse has to be given its
  // pulseWidth, since a left-out value becomes 0 and a pulse of width 0 is silent.
  return {
      {O::kWaveform, "waveform", 'e', 0, 3, "", 0, "0 saw, 1 pulse, 2 noise, 3 sine"},
      {O::kCoarse, "coarse", 'f', -kMaxSemitones, kMaxSemitones, "semitones", 0, "added to the note; 0 plays the note itself"},
      {O::kFine, "fine", 'f', -12, 12, "semitones", 0, "fine tuning added to coarse"},
      {O::kPulseWidth, "pulseWidth", 'f', 0, 1, "", 0, "pulse wave: the high part of the period; 0.5 is square, 0 silent"},
      {O::kNoiseType, "noiseType", 'e', 0, 1, "", 0, "noise wave: 0 white, 1 another generator"},
      {O::kNoiseColor, "noiseColor", 'f', -20, 0, "dB", 0, "noise wave: tilt towards the lows; 0 leaves it white"},
      {O::kPhaseNoise, "phaseNoise", 'f', 0, 8, "", 0, "sine wave: random phase steps; 0 a clean sine"},
  };
}

// Sixteen fixed parameters, then a block for each spectrum stage. By the descriptions, a
// partialWidth of 10 Hz with keyWidthBase 1 is 10 Hz at note 48, 20 Hz at note 60 and 5 Hz at note
// 36. With widthExponent 1, harmonic 8 gets a band 8 times as wide when widthByOctave is 0, but
// log2(8) + 1 = 4 times when it is 1. A stretch of 0.01 moves harmonic 4 to 4 (1 + 0.01 * 2) =
// 4.08.
Params wavetableParams() {
  using W = WavetableOscillator;
  // Parameters 8 to 16 shape the note tables only (tableMode 1).
  Params p = {
      {W::kCoarse, "coarse", 'f', -kMaxSemitones, kMaxSemitones, "semitones", 0, "added to the note, rounded to whole semitones; 0 plays the note itself"},
      {W::kFine, "fine", 'f', -12, 12, "semitones", 0, "fine tuning added to coarse"},
      {W::kUnisonMode, "unisonMode", 'e', 0, 4, "", 0,
       "copies, with tableMode 0: 0 one; 1 two at -detune and +detune; 2 four, also spread apart; 3 two, the lower "
       "left and the higher right; 4 four, two left and two right"},
      {W::kDetune, "detune", 'f', -100, 100, "Hz", 0, "how far the unison copies lie either side of the note; 0 all on it"},
      {W::kSpread, "spread", 'f', -100, 100, "Hz", 0, "the second offset of the four-copy modes; 0 pairs the copies"},
      {W::kTableMode, "tableMode", 'e', 0, 1, "", 0,
       "0 one table per octave, made at once; 1 one table per note, each partial spread into a band of random "
       "phases (wide, chorused), made in the background"},
      {W::kStereoMode, "stereoMode", 'e', 0, 1, "", 0, "with tableMode 1: 1 left and right from two phases of the note table, 0 mono"},
      {W::kProfile, "profile", 'e', 0, 3, "", 0, "with tableMode 1, as the parameters after it: shape of a partial's band: 0 gaussian, 1 flat, 2 inverted gaussian (hollow), 3 one bin"},
      // A partial's band of bins grows with these; past them the spreading of one note
      // table takes seconds.
      {W::kPartialWidth, "partialWidth", 'f', 0, 100, "Hz", 0,
       "width of a partial's band at note 48 (for the gaussian its deviation); 0 keeps each partial about a bin "
       "wide: a plain tone"},
      {W::kWidthExponent, "widthExponent", 'f', -4, 4, "", 0,
       "the band widens as harmonic number h (or its octave, see widthByOctave) to this power; 0 the same width for "
       "every partial"},
      // The width factor's base is this plus 1, raised to fractional powers: above 0.
      {W::kKeyWidthBase, "keyWidthBase", 'f', -0.99, 10, "", 0,
       "the bands grow by the factor 1 + keyWidthBase per octave above note 48 (and shrink below); 0 the same on "
       "every note"},
      {W::kWidthByOctave, "widthByOctave", 'e', 0, 1, "", 0, "what widthExponent raises: 0 the harmonic number h, 1 its octave log2(h) + 1"},
      {W::kShiftAmount, "shiftAmount", 'f', -1, 1, "", 0,
       "random detuning of each partial, a fraction of its frequency times a gaussian draw; 0 exactly harmonic"},
      {W::kShiftExponent, "shiftExponent", 'f', -8, 8, "", 0,
       "the detuning grows as the partial's octave log2(h) + 1 to this power; 0 the same for every partial"},
      {W::kShiftSeed, "shiftSeed", 'i', 0, kMaxSeed, "", 0, "which random detunings: each seed (0 too) gives others"},
      {W::kStretch, "stretch", 'f', -1, 1, "", 0, "inharmonic stretch: harmonic h moves to h (1 + stretch log2 h); 0 harmonic"},
  };
  // Spectrum stages: the operation and its three values. x and y serve as partial
  // indexes, moduli, steps, centres and widths, y and z as decibels.
  static const char* const kStageNames[SpectrumChain::kStages][W::kStageParams] = {
      {"stage0Op", "stage0X", "stage0Y", "stage0Z"}, {"stage1Op", "stage1X", "stage1Y", "stage1Z"},
      {"stage2Op", "stage2X", "stage2Y", "stage2Z"}, {"stage3Op", "stage3X", "stage3Y", "stage3Z"},
      {"stage4Op", "stage4X", "stage4Y", "stage4Z"}, {"stage5Op", "stage5X", "stage5Y", "stage5Z"},
      {"stage6Op", "stage6X", "stage6Y", "stage6Z"}};
  // Shared by every stage, in the same order as a row of kStageNames: the operation first, then
  // its three values. "List above" points to the operations in the WavetableOscillator entry of
  // kNodeNotes, so that text has to stand before the parameters wherever both are shown.
  static const char* const kStageMeanings[W::kStageParams] = {
      "the stage's spectrum operation (list above); 0 passes the spectrum on", "x of the stage's operation",
      "y of the stage's operation", "z of the stage's operation"};
  // One wide range serves all uses of the stage values, because their sense depends on the
  // operation chosen and a row cannot express that. It reaches past the last of the 256 partials
  // when a value is an index, and as decibels its ends are factors of about 1.6e-13 and 6.3e12,
  // both still normal floats.
  constexpr double kStageValue = 256.0;
  // The names are typed out for seven stages. If kStages grew without new rows in kStageNames, the
  // added rows would hold null pointers and be used as names here; if it shrank, the surplus rows
  // would not compile.
  for (int stage = 0; stage < SpectrumChain::kStages; ++stage) {
    // Sixteen entries precede the stages, so the rule that params[n - 1] describes slot n needs
    // kFirstStage to be 17. Stage 2 then begins at 17 + 2 * 4 = 25 and takes slots 25 (operation),
    // 26 (x), 27 (y) and 28 (z). Inserting a parameter before the stages shifts all of them and
    // calls for the same change in the oscillator's slot numbers.
    const int first = W::kFirstStage + stage * W::kStageParams;
    // The upper bound follows kOperationCount, so a new operation is accepted here without an
    // edit, while its description in kNodeNotes has to be written by hand.
    p.push_back({first, kStageNames[stage][0], 'e', 0, SpectrumChain::kOperationCount - 1, "", 0, kStageMeanings[0]});
    // Starts at 1 because entry 0, the operation, is a choice among whole numbers and was added
    // above with its own range.
    for (int v = 1; v < W::kStageParams; ++v)
      p.push_back({first + v, kStageNames[stage][v], 'f', -kStageValue, kStageValue, "", 0, kStageMeanings[v]});
  }
  return p;
}

// Builds the rows without their descriptions: meaning keeps its default empty string until
// annotated() fills it in. It runs once, from synthNodeSpecs(), so the cost of building the
// vectors does not recur.
std::vector<SynthNodeSpec> buildSpecs() {
  // Slots of the Delay row. Feedback is a rate per second of delay and not per echo, so the fading
  // speed stays the same when the time changes: at -12 dB/s, echoes 0.5 s apart lose 6 dB each and
  // echoes 0.25 s apart lose 3 dB. A division v gives 4 / v beats: 1 is four beats, 4 is one beat,
  // 16 is a quarter of a beat.
  const Params delay = {
      {Delay::kDivision, "division", 'e', 0, kMaxDivision, "", 0, "0 uses time; 1 to 19 a beat division of value v delays 4 / v beats"},
      // Past the ring buffer's six seconds the echo would read the block being written.
      {Delay::kTime, "time", 'f', 0, 5.9, "s", 0, "delay when division is 0"},
      {Delay::kFeedback, "feedback", 'f', -200, 24, "dB/s", 0, "echo level change per second of delay; 0 echoes for ever"},
      level(Delay::kDry, "dry"),
      level(Delay::kWet, "wet"),
      {Delay::kRouting, "routing", 'e', 0, 3, "", 0, "0 straight, 1 crossed, 2 ping-pong from the left, 3 from the right"},
      {Delay::kHighPass, "highPass", 'e', 0, 2, "", 0, "0 off, 1 first order, 2 second order, on every repeat"},
      {Delay::kHighPassCutoff, "highPassCutoff", 'f', -100, 200, "semitones", 0, "the repeats' high-pass corner, 69 is 440 Hz whatever the note; 0 (kept at 20 Hz) takes away nothing"},
      {Delay::kLowPass, "lowPass", 'e', 0, 2, "", 0, "0 off, 1 first order, 2 second order, on every repeat"},
      {Delay::kLowPassCutoff, "lowPassCutoff", 'f', -100, 200, "semitones", 0, "the repeats' low-pass corner, 69 is 440 Hz; with lowPass on, 0 (kept at 20 Hz) silences the repeats"},
  };
  // Shared by Pan and CrossFade, so both nodes must keep position and law in the slots that Pan
  // names; a parameter for one of them alone would need separate lists. As an example of the
  // second use of law, -3 sets the centre gain to -3 dB.
  const Params panning = {{Pan::kPosition, "position", 'f', 0, 1, "", 0, "0 left, 0.5 centre, 1 right"},
                          // 0 ... 4 choose a centre gain of 0 to -6 dB, other values are that gain.
                          {Pan::kLaw, "law", 'f', -60, 4, "", 0, "0 to 4 a centre gain of 0 to -6 dB, other values that gain in dB"}};
  // Each row gives name, type code, columns and parameters in slot order. Codes are unique only
  // within a column: 0 is the Oscillator in a voice's audio graph and the LFO among modulators,
  // and 1 is Filter or Envelope. A new type therefore needs a code free in every column of its
  // mask, a matching case in createSynthNode() and an entry in kNodeNotes. Every range must
  // contain 0, the value written for a left-out parameter. The filter's cutoff shows the clamping:
  // note 60 plus 12 gives 72, while note 90 plus 12 is held at 96.
  return {
      {"Filter", 1, kAudio,
       {{Filter::kType, "type", 'e', 0, 2, "", 0, "0 low-pass, 1 high-pass, 2 band-pass"},
        {Filter::kSlope, "slope", 'e', 0, 2, "", 0, "0, 1, 2: 6, 12, 24 dB per octave"},
        {Filter::kCutoff, "cutoff", 'f', -100, 200, "semitones", 0, "69 is 440 Hz; in a voice graph added to the note (0: at the note), kept within 0 to 96"},
        {Filter::kResonance, "resonance", 'f', -60, 60, "dB", 0, "peak at the cutoff; 0 none"},
        {Filter::kResonanceWidth, "resonanceWidth", 'f', 0, 1, "", 0, "0 narrow to 1 wide"},
        {Filter::kBandwidth, "bandwidth", 'f', 0, 10, "octaves", 0, "band-pass width"}}},
      {"Mixer", 3, kAudio,
       {level(Mixer::kGain0, "gain0"), level(Mixer::kGain1, "gain1"), level(Mixer::kGain2, "gain2"),
        level(Mixer::kGain3, "gain3")}},
      {"Mixer1", 5, kAudio, {level(Mixer::kGain0, "gain0")}},
      {"Pan", 6, kAudio, panning},
      {"StereoSplit", 7, kAudio, {}},
      {"StereoWidth", 8, kAudio, {{StereoWidth::kWidth, "width", 'f', -4, 4, "", 0, "1 leaves the stereo as it is, 0 mono, above 1 wider"}}},
      {"CrossFade", 9, kAudio, panning},
      {"Delay", 10, kAudio, delay},
      {"Equalizer", 13, kAudio,
       {{Equalizer::kLowGain, "lowGain", 'f', -48, 48, "dB", 0, "low shelf; 0 flat"},
        {Equalizer::kHighGain, "highGain", 'f', -48, 48, "dB", 0, "high shelf; 0 flat"},
        {Equalizer::kLowFrequency, "lowFrequency", 'f', 0, 20000, "Hz", 0, "low shelf corner, kept within 20 to 20000"},
        {Equalizer::kHighFrequency, "highFrequency", 'f', 0, 20000, "Hz", 0, "high shelf corner, kept within 20 to 20000"}}},
      {"AmplitudeModulation", 14, kAudio,
       {level(AmplitudeModulation::kProductLevel, "productLevel"),
        level(AmplitudeModulation::kInput0Level, "input0Level"),
        level(AmplitudeModulation::kInput1Level, "input1Level")}},
      {"Distortion", 15, kAudio,
       {{Distortion::kShape, "shape", 'e', 0, Distortion::kLastShape, "", 0, "0 soft clipper (small signals at 1/12, tending to full scale), 1 a bend by shapeAmount, 2 hard clip at full scale"},
        {Distortion::kDrive, "drive", 'f', -48, 60, "dB", 0, "gain into the shape; 0 leaves the input as it is"},
        level(Distortion::kOutputLevel, "outputLevel"),
        {Distortion::kShapeAmount, "shapeAmount", 'f', -1, 1, "", 0, "shape 1: 0 or below leaves the input straight, towards 1 bends it ever harder to full scale"}}},
      {"Oscillator", 0, kVoiceAudio, oscillatorParams()},
      {"ASDRGain", 2, kVoiceAudio, envelopeParams(true)},
      {"WavetableOscillator", 16, kVoiceAudio, wavetableParams()},
      {"VoiceMix", 4, kInstrumentAudio, {}},
      {"Chorus", 11, kInstrumentAudio,
       {{Chorus::kTaps, "taps", 'e', 0, Chorus::kMaxTaps, "", 0, "delayed copies, 1 to 4"},
        {Chorus::kBaseDelay, "baseDelay", 'f', 0, 1, "s", 0, "delay of the copies, kept within 0.0001 to 0.19"},
        {Chorus::kLfoDepth, "lfoDepth", 'f', 0, 1, "s", 0, "how far the LFO moves the delay; 0 a fixed delay"},
        {Chorus::kLfoRate, "lfoRate", 'f', 0, kMaxModulatorRate, "Hz", 0, "speed of the LFO"},
        {Chorus::kPhaseSpread, "phaseSpread", 'f', -16, 16, "cycles", 0, "LFO phase spread across the taps"},
        {Chorus::kStereoOffset, "stereoOffset", 'f', -16, 16, "taps", 0, "the right channel's taps shifted by this many"},
        {Chorus::kNoiseDepth, "noiseDepth", 'f', 0, 1, "s", 0, "how far noise moves the delay; 0 none"},
        level(Chorus::kDry, "dry"),
        level(Chorus::kWet, "wet"),
        {Chorus::kNoiseFrequency, "noiseFrequency", 'f', 0, kMaxModulatorRate, "Hz", 0, "speed of the delay noise"},
        {Chorus::kNoisePersistence, "noisePersistence", 'f', 0, 1, "", 0, "level of each finer octave of the noise"}}},
      {"Reverb", 12, kInstrumentAudio,
       {{Reverb::kRoomShape, "roomShape", 'e', 0, Reverb::kLastRoomShape, "", 0, "one of two sets of line-length ratios"},
        {Reverb::kMatrix, "matrix", 'e', 0, Reverb::kLastMatrix, "", 0, "which of the eighteen feedback matrices mixes the four lines"},
        // The longest line of the largest room stays inside the six-second lines.
        {Reverb::kSize, "size", 'f', 0, Reverb::kMaxSize, "m", 0, "room size: sets the delay lines"},
        {Reverb::kLowDecay, "lowDecay", 'f', -1000, 0, "dB/s", 0, "decay of the lows; 0 never fades"},
        {Reverb::kHighDecay, "highDecay", 'f', -1000, 0, "dB/s", 0, "decay of the highs; 0 never fades"},
        {Reverb::kModulationRate, "modulationRate", 'f', 0, kMaxModulatorRate, "Hz", 0, "speed at which the lines' read positions swing; 0 holds them"},
        {Reverb::kModulationDepth, "modulationDepth", 'f', 0, 0.5, "", 0, "how far they swing, a fraction of the first line's length; 0 fixed lines"},
        {Reverb::kInputAngle, "inputAngle", 'f', -360, 360, "degrees", 0,
         "line i takes the left times the sine and the right times the cosine of 90 i + inputAngle; 0 feeds each line one channel"},
        {Reverb::kOutputAngle, "outputAngle", 'f', -360, 360, "degrees", 0,
         "likewise how the lines reach left and right, at half level; 0 each line to one channel"},
        level(Reverb::kDry, "dry"),
        level(Reverb::kWet, "wet")}},
      {"LFO", 0, kModulator,
       {{LFO::kWaveform, "waveform", 'e', 0, LFO::kLastWaveform, "", 0, "0 raised cosine, 1 triangle, 2 rising saw, 3 falling saw, 4 square high first, 5 square low first; all within 0 to 1"},
        {LFO::kDivision, "division", 'e', 0, kMaxDivision, "", 0, "0 uses rate; 1 to 19 a beat division, in step with the song"},
        {LFO::kRate, "rate", 'f', 0, kMaxModulatorRate, "Hz", 0, "cycles per second when division is 0"},
        {LFO::kAmplitude, "amplitude", 'f', -1000, 1000, "", 0, "output swing; 0 outputs nothing"},
        {LFO::kPhase, "phase", 'f', -360, 360, "degrees", 0, "where in its cycle the wave starts"},
        {LFO::kRateDepth, "rateDepth", 'f', -kMaxModulatorRate, kMaxModulatorRate, "Hz", 0, "added to the rate per unit of input 0; 0 ignores input 0"},
        {LFO::kAmplitudeDepth, "amplitudeDepth", 'f', 0, 1, "", 0, "how far input 1 scales the amplitude: 1 the amplitude times input 1; 0 ignores input 1"},
        {LFO::kPhaseDepth, "phaseDepth", 'f', -100, 100, "cycles", 0, "added to the phase per unit of input 2; 0 ignores input 2"}}},
      {"SampleAndHold", 2, kModulator,
       {{SampleAndHold::kDivision, "division", 'e', 0, kMaxDivision, "", 0, "0 uses rate; 1 to 19 a beat division"},
        {SampleAndHold::kRate, "rate", 'f', 0, kMaxModulatorRate, "Hz", 0, "steps per second when division is 0"},
        {SampleAndHold::kAmount, "amount", 'f', -1000, 1000, "", 0, "size of the steps; 0 outputs nothing"}}},
      {"Mix", 7, kModulator,
       {{Mix::kWeight0, "weight0", 'f', -1000, 1000, "", 0, "factor on input 0"}, {Mix::kWeight1, "weight1", 'f', -1000, 1000, "", 0, "factor on input 1"}}},
      {"Mul", 8, kModulator, {}},
      {"Shape", 9, kModulator, {{Shape::kBend, "bend", 'f', 0, 1, "", 0, "0.5 straight; towards 0 or 1 bent one way or the other"}}},
      {"Gain", 10, kModulator, {{Gain::kGain, "gain", 'f', -1000, 1000, "", 0, "factor on the input; 0 outputs nothing"}}},
      {"Offset", 11, kModulator, {{Offset::kOffset, "offset", 'f', -1000, 1000, "", 0, "added to the input"}}},
      {"PitchBend", 3, columnBit(kColumnInstrumentModulator), {}},
      {"ModWheel", 4, columnBit(kColumnInstrumentModulator), {}},
      {"Envelope", 1, kVoiceModulator, envelopeParams(false)},
      {"KeyFollow", 5, kVoiceModulator, {{KeyFollow::kReference, "reference", 'i', 0, 127, "note", 0, "the note that gives 0"}}},
      {"Velocity", 6, kVoiceModulator, {}},
  };
}

}  // namespace

namespace {

// What each node does, for the author's reference.
struct NodeNote {
  // Has to equal SynthNodeSpec::name letter for letter, as annotated() matches by exact
  // comparison.
  const char* name;
  // The spec stores this pointer and not a copy of the text, so it has to point at something that
  // lives as long as the program, as string literals do.
  const char* meaning;
};
// The order here is free, since entries are found by name; it need not follow buildSpecs().
// Partials are counted from 0 and harmonics from 1, which matters when reading the operations:
// every second partial from 0 means partials 0, 2, 4, which are harmonics 1, 3, 5. The operation
// numbers are part of the song format's values for the stage parameters, so the list has to keep
// step with what SpectrumChain does for each number.
const NodeNote kNodeNotes[] = {
    {"Oscillator", "The voice's pitch as saw, pulse, noise or sine, at full scale."},
    {"ASDRGain", "The amplitude envelope of a voice: its input times the envelope; the voice ends once its release "
                 "falls below -72 dB. Every voice needs one."},
    {"WavetableOscillator",
     "Plays wavetables made from a spectrum of 256 partials (partial 0 is the fundamental), which seven stages "
     "build from silence, each by one operation on the spectrum the stage before left; the tables are then scaled "
     "to full scale, so only relative levels count. With every stage left out the spectrum stays empty and "
     "the oscillator silent: stage0Op=1 alone is a saw. Operations (x, y, z the stage's values; x names a partial "
     "where one is meant, by its whole part; a level of 0 dB is amplitude 1):\n\n"
     "- 0 nothing: the spectrum passes on\n"
     "- 1 adds a saw series from partial x: the n-th partial from x gets y dB / (n + 1)\n"
     "- 2 the same on every second partial from x (from x 0 a square wave's odd harmonics)\n"
     "- 3 the same on every third partial from x\n"
     "- 4 adds y dB to partial x\n"
     "- 5 from partial x on, keeps every y-th partial and removes the others\n"
     "- 6 from partial x on, removes every y-th partial\n"
     "- 7 multiplies every partial by a random factor from 0 to 1 (seed x)\n"
     "- 8 multiplies every partial by a random gain of 0 to y dB (seed x)\n"
     "- 9 a slope of y dB per octave above partial x\n"
     "- 10 adds y dB to every partial from x on\n"
     "- 11 adds a copy moved up by x partials, at y dB\n"
     "- 12 adds a copy stretched by x (partial i to partial x (i + 1)), at y dB\n"
     "- 13 adds copies moved up by x, 2x, 3x ... partials, the first at y dB and each next one y dB more (a "
     "negative y decays)\n"
     "- 14 adds copies stretched by x, 2x, 3x ..., levelled as in 13\n"
     "- 15 removes each partial above x with the probability z (seed y)\n"
     "- 16 removes each partial up to x with the probability z (seed y)\n"
     "- 17 removes the first partial of each band from x, the bands growing by the factor y from a first of z\n"
     "- 18 keeps only the first partial of each such band\n"
     "- 19 reverses the order of the partials\n"
     "- 20 a bump of z dB centred at partial x, y partials wide (gaussian deviation)\n"
     "- 21 moves everything up by x partials and mirrors the first x into the gap\n"
     "- 22 a slope of y dB per octave below partial x\n"
     "- 23 slopes of z dB per octave below partial x and above partial y\n"
     "- 24 multiplies by arches of a sine, one every y partials, moved by x radians\n"
     "- 25 multiplies by 1 minus those arches\n"
     "- 26 random bumps every y partials, y / 2 wide, of z dB times a gaussian draw (seed x)"},
    {"Filter", "Low-, high- or band-pass with resonance; in a voice graph it follows the note."},
    {"Mixer", "Sums inputs 0 to 3, each with its gain."},
    {"Mixer1", "Its one input with a gain: the usual last node of a voice (slot 32) or instrument (29)."},
    {"Pan", "Places a mono or stereo input between left and right."},
    {"StereoSplit", "Outputs 0 and 1 are the left and right channel of its input."},
    {"StereoWidth", "Narrows or widens the stereo image."},
    {"CrossFade", "Fades from input 0 to input 1."},
    {"Delay", "Echoes, in seconds or in beats, with feedback filters."},
    {"Equalizer", "A low and a high shelf."},
    {"AmplitudeModulation", "The two inputs and their product, each at its level."},
    {"Distortion", "Drives its input into one of three shapes, oversampled."},
    {"VoiceMix", "Where the voices arrive in the instrument graph; it must sit in slot 0."},
    {"Chorus", "Up to four delayed copies moved by an LFO and noise."},
    {"Reverb", "A four-line feedback delay network: a room of the given size and decay."},
    {"LFO", "A low-frequency wave, free or in step with the song's beats."},
    {"SampleAndHold", "Random steps at a rate or a beat division."},
    {"Envelope", "A voice's modulation envelope (0 to 1), to route into a parameter."},
    {"Mix", "Weighted sum of inputs 0 and 1."},
    {"Mul", "Product of inputs 0 and 1."},
    {"Shape", "Bends its input's curve."},
    {"Gain", "Its input times gain."},
    {"Offset", "Its input plus offset."},
    {"PitchBend", "The instrument's pitch bend."},
    {"ModWheel", "The instrument's modulation wheel."},
    {"KeyFollow", "The voice's note relative to the reference, in semitones."},
    {"Velocity", "The voice's note velocity, 0 to 1."},
};

// Takes the list by value, so the temporary from buildSpecs() is moved in, changed in place and
// moved out again without copying the rows.
std::vector<SynthNodeSpec> annotated(std::vector<SynthNodeSpec> specs) {
  // Compares each spec with each note. A spec without a matching note keeps its empty meaning, a
  // note without a spec has no effect, and if a name stood twice in kNodeNotes the later entry
  // would win. Nothing reports a misspelt name, so a missing description is the sign of one.
  for (SynthNodeSpec& spec : specs)
    for (const NodeNote& note : kNodeNotes)
      if (spec.name == note.name) spec.meaning = note.meaning;
  return specs;
}

}  // namespace

// The returned reference stays valid until the program's static objects are destroyed, so pointers
// to single specs or parameters may be kept. The list is constant after it is built and can be
// read from several threads at once.
const std::vector<SynthNodeSpec>& synthNodeSpecs() {
  // A function-local static is initialised on the first call, and the language makes concurrent
  // first calls wait for it. It also avoids depending on the order in which static objects of
  // different source files are set up.
  static const std::vector<SynthNodeSpec> specs = annotated(buildSpecs());
  return specs;
}

// Describes the instrument's own settings in the same form as a node, so that code reading names
// and ranges can treat both alike. It has to be asked for separately, because a search of
// synthNodeSpecs() does not find it.
const SynthNodeSpec& instrumentSettingsSpec() {
  // A column mask of 0 matches no columnBit(), so this record cannot pass for a type that may be
  // created in a graph. The glide settings correspond to Voice::glideTo() and preparePitch(), and
  // velocityMode 1 to the gain in Voice::scaledOutput(). The threshold goes to 128 because
  // velocities end at 127: no note reaches 128, so every note glides, while at 0 every note is
  // loud enough to start afresh.
  static const SynthNodeSpec settings{"settings", 255, 0,
                                      {{Instrument::kPlayMode, "playMode", 'e', 0, 1, "", 0, "0 polyphonic (32 voices), 1 one voice with glide"},
                                       {Instrument::kGlideTime, "glideTime", 'f', 0, kMaxSeconds, "s", 0, "one voice: pitch glide between notes"},
                                       {Instrument::kGlideCurve, "glideCurve", 'f', 0, 1, "", 0,
                                        "0.5 a straight glide, towards 1 fast then slow, towards 0 slow then fast; 0 holds the old pitch to the end"},
                                       {Instrument::kLegatoThreshold, "legatoThreshold", 'i', 0, 128, "velocity", 0,
                                        "one voice: a note this loud or louder starts afresh, a softer one glides; 0 never glides, 128 always"},
                                       {Instrument::kVelocityMode, "velocityMode", 'e', 0, 1, "", 0, "0 ignores velocity, 1 scales the voice level by it"}}};
  return settings;
}
