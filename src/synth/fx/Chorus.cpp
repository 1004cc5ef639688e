/*
 * Mixes the dry input with up to four delayed copies per channel, read from a short ring at moving
 * positions. For each block, process() advances the LFO, copies the input into the ring and has
 * renderChannel() ramp gains and tap positions segment by segment. Sine and noise are worked out
 * at segment ends, with straight lines between. The gain ramps serve both channels, so endBlock()
 * has to wait until both are rendered; tap ramps belong to one channel each.
 */
#include "synth/fx/Chorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Noise.h"
#include "synth/Conversions.h"
#include "synth/Instrument.h"

namespace {

constexpr float kRingSeconds = 0.2f;
constexpr int kBlock = 256;
constexpr int32_t kTapSeeds[Chorus::kMaxTaps] = {0, 288, 576, 864};
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// A segment's samples j of channel c for kTaps taps: each tap's position moves on as its
// ramp does, the wet sum adds the taps in order from 0.
template <int kTaps>
void renderTaps(const RingBuffer& ring, int c, LinearRamp* taps, LinearRamp& dryRamp, LinearRamp& wetRamp,
                const float* dry, float* y, int begin, int end) {
  // Tap m in lane m.
  RingBuffer::Lanes position{}, step{};
  // Lanes past kTaps stay at position zero; they are read too but do not enter the sum.
  for (int m = 0; m < kTaps; ++m) position[m] = taps[m].value, step[m] = taps[m].step;
  for (int j = begin; j < end; ++j) {
    const RingBuffer::Lanes read = ring.readFour(c, position);
    position += step;
    float wet = 0.0f;
    for (int m = 0; m < kTaps; ++m) wet += read[m];
    y[j] = dryRamp.next() * dry[j] + wetRamp.next() * wet;
  }
  // The moved positions go back into the ramps, because the next segment carries on from them.
  for (int m = 0; m < kTaps; ++m) taps[m].value = position[m];
}

}  // namespace

Chorus::Chorus(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 9) {
  buildNoiseTables();
  lfoPhase.init(1, kBlock);
  for (int m = 0; m < kMaxTaps; ++m) {
    // Each tap draws its octave offsets from its own fixed seed, so they come out the same in
    // every instance.
    uint32_t state = noiseSeed(kTapSeeds[m]);
    for (float& offset : noiseOffsets[m]) offset = noiseRandom(state) * 65536.0f;
  }
}

void Chorus::setParameter(int index, float value) {
  switch (index) {
    case kTaps:
      tapCount = settingIndex(value, 1, kMaxTaps);
      // Taps beyond the old count were not kept up to date, so added ones must start afresh rather
      // than glide from stale positions.
      resetPending = true;
      break;
    case kBaseDelay:
      baseDelay = value;
      break;
    case kLfoDepth:
      lfoDepth = value;
      break;
    case kLfoRate:
      lfoRate = value;
      break;
    case kPhaseSpread:
      phaseSpread = value;
      break;
    case kStereoOffset:
      stereoOffset = value;
      break;
    case kNoiseDepth:
      noiseDepth = value;
      break;
    case kDry:
      dryLevel = value;
      break;
    case kWet:
      wetLevel = value;
      break;
    case kNoiseFrequency:
      noiseFrequency = value;
      break;
    case kNoisePersistence:
      noisePersistence = value;
      break;
    default:
      break;
  }
}

void Chorus::noteOn(int /*note*/, int /*velocity*/) {
  resetPending = true;
  lfoPhase.endValue = 0.0f;
}

void Chorus::setSampleRate(float rate) {
  Node::setSampleRate(rate);
  ring.allocate(kRingSeconds, rate);
}

bool Chorus::isSounding(bool query) { return isInputSounding(query); }

float Chorus::modulated(float value, int slot, int t) const {
  // Slots count from 1, the array from 0. Base delay to wet level use their parameter index minus
  // 1 (kWet is 9, its slot 8); persistence uses slot 9.
  return value + parameterModulations[slot - 1].modulationAt(t);
}

// Phase at each segment start; the rate modulation counts fully at the segment's
// start and half at its end.
void Chorus::advancePhase(int points, int length) {
  lfoPhase.setStep(length);
  float phase = lfoPhase.endValue;
  // The phase wraps only here, by one turn, so the points inside a block run on without a jump.
  if (phase > kTwoPi) {
    phase -= kTwoPi;
  } else if (phase < 0.0f) {
    phase += kTwoPi;
  }
  const ParameterModulation& rate = parameterModulations[2];
  for (int i = 0; i < points; ++i) {
    lfoPhase.channel[0][i] = phase;
    float cycles = rate.modulationAt(i * length) + 0.5f * rate.modulationAt((i + 1) * length) + lfoRate;
    phase += cycles * kTwoPi * static_cast<float>(length) / sampleRate;
  }
  lfoPhase.endValue = phase;
}

float Chorus::tapPosition(int c, int m, int t) const {
  float side = c == 0 ? -1.0f : 1.0f;
  // With a spread of 1 and four taps, neighbours lie a quarter turn apart; a stereo offset of 0.5
  // then puts tap 0 at -45 degrees on the left and +45 on the right.
  float spread = modulated(phaseSpread, 4, t) * kTwoPi / static_cast<float>(tapCount);
  float angle = (static_cast<float>(m) + side * modulated(stereoOffset, 5, t)) * spread + lfoPhase.sampleAt(t);

  // Noise follows song time rather than note start, so a song position gives the same noise again.
  double seconds = static_cast<double>(instrument->songBeat) / instrument->beatsPerSecond +
                   static_cast<double>(t) / sampleRate;
  float persistence = modulated(noisePersistence, 9, t);
  float noise = 0.0f, amplitude = 1.0f, frequency = noiseFrequency;
  // The octave sum is not normalised: a persistence of 0.5 gives amplitudes 1, 0.5, 0.25, 0.125
  // and 0.0625.
  for (int k = 0; k < kNoiseOctaves; ++k) {
    noise += simplexNoise1(noiseOffsets[m][k] + seconds * frequency) * amplitude;
    amplitude *= persistence;
    frequency *= 2.0f;
  }

  float delay = modulated(baseDelay, 1, t) + modulated(lfoDepth, 2, t) * std::sin(angle) +
                modulated(noiseDepth, 6, t) * noise;
  // The lower limit keeps reads behind the sample being written. The upper one leaves 0.01 s of
  // the ring free, 441 samples at 44.1 kHz, which is more than the block just written over the
  // oldest samples.
  delay = clampValue(delay, 0.0001f, 0.19f);
  return static_cast<float>(ring.writePosition + t) - delay * sampleRate;
}

void Chorus::renderChannel(SignalBuffer& out, int c, int points, int length) {
  auto dryAt = [&](int t) { return decibelsToGain(modulated(dryLevel, 7, t)); };
  auto wetAt = [&](int t) { return decibelsToGain(modulated(wetLevel, 8, t)); };
  dryGain.restart(resetPending, dryAt(0));
  wetGain.restart(resetPending, wetAt(0));
  LinearRamp* channelTaps = taps[c];
  if (resetPending)
    for (int m = 0; m < tapCount; ++m) channelTaps[m].value = tapPosition(c, m, 0);
  const float* dry = ring.block(c);
  float* y = out.channel[c];
  for (int i = 0; i < points; ++i) {
    int end = (i + 1) * length;
    dryGain.toward(dryAt(end), length);
    wetGain.toward(wetAt(end), length);
    for (int m = 0; m < tapCount; ++m) channelTaps[m].toward(tapPosition(c, m, end), length);
    // Local copies stay in registers while the output is written.
    LinearRamp dryRamp = dryGain, wetRamp = wetGain;
    const int begin = i * length;
    switch (tapCount) {
      case 1:
        renderTaps<1>(ring, c, channelTaps, dryRamp, wetRamp, dry, y, begin, end);
        break;
      case 2:
        renderTaps<2>(ring, c, channelTaps, dryRamp, wetRamp, dry, y, begin, end);
        break;
      case 3:
        renderTaps<3>(ring, c, channelTaps, dryRamp, wetRamp, dry, y, begin, end);
        break;
      default:
        renderTaps<4>(ring, c, channelTaps, dryRamp, wetRamp, dry, y, begin, end);
        break;
    }
    dryGain = dryRamp;
    wetGain = wetRamp;
  }
}

void Chorus::process() {
  SignalBuffer* in = passedInput();
  if (!in) return;
  SignalBuffer* out = outputs[0];
  int points, length;
  modulationResolution(points, length);
  advancePhase(points, length);
  // The whole block enters the ring before any tap reads, since a delay shorter than a block
  // reaches into the current input.
  for (int c = 0; c < 2; ++c) std::copy(in->channel[c], in->channel[c] + kBlock, ring.block(c));
  for (int c = 0; c < 2; ++c) renderChannel(*out, c, points, length);

  dryGain.endBlock();
  wetGain.endBlock();
  // Tap values are positions in the ring, so when the write position wraps they must move back by
  // the same amount, or the next block would glide across the whole ring.
  float wrapped = static_cast<float>(ring.advance(kBlock));
  for (LinearRamp* channelTaps : taps)
    for (int m = 0; m < kMaxTaps; ++m) channelTaps[m].value -= wrapped;
  resetPending = false;
}
