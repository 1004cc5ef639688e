#include "synth/fx/LFO.h"

#include <cmath>
#include <numbers>

#include "synth/Conversions.h"
#include "synth/Instrument.h"
#include "synth/SignalBuffer.h"
#include "synth/fx/BeatDivisions.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// Brings an angle into [0, 2 pi]: by whole turns as long as a few reach it, then by fmod,
// so that no angle (a huge phase offset or rate) keeps the loop going.
float wrapAngle(float x) {
  constexpr int kTurns = 4;
  for (int i = 0; i < kTurns && x > kTwoPi; ++i) x -= kTwoPi;
  for (int i = 0; i < kTurns && x < 0.0f; ++i) x += kTwoPi;
  if (x > kTwoPi || x < 0.0f) {
    x = std::fmod(x, kTwoPi);
    if (x < 0.0f) x += kTwoPi;
  }
  return x;
}

// The six waveforms over [0, 2 pi], all within 0 ... 1.
float waveformValue(int waveform, float x) {
  switch (waveform) {
    case 0:  // raised cosine
      return 0.5f - 0.5f * std::cos(x);
    case 1: {  // triangle
      float a = x / kPi;
      return a <= 1.0f ? a : 2.0f - a;
    }
    case 2:  // rising saw
      return x / kTwoPi;
    case 3:  // falling saw
      return 1.0f - x / kTwoPi;
    case 4:  // square, high first
      return x < kPi ? 1.0f : 0.0f;
    default:  // square, low first
      return x < kPi ? 0.0f : 1.0f;
  }
}

}  // namespace

LFO::LFO(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 3, 1, 0) {}

void LFO::setParameter(int index, float value) {
  switch (index) {
    case kWaveform:
      waveform = settingIndex(value, 0, kLastWaveform);
      break;
    case kDivision:
      divisionIndex = BeatDivisions::index(value);
      break;
    case kRate:
      freeRate = value;
      break;
    case kAmplitude:
      amplitude = value;
      break;
    case kPhase:
      phaseOffset = value / 180.0f * kPi;
      break;
    case kRateDepth:
      rateDepth = value;
      break;
    case kAmplitudeDepth:
      amplitudeDepth = value;
      break;
    case kPhaseDepth:
      phaseDepth = value;
      break;
    default:
      break;
  }
}

void LFO::noteOn(int, int) {
  phase = 0.0f;
  outputs[0]->clearFirst();
}

// The amplitude depth blends between a constant and the input: at depth 0.25 an input of 0 gives
// 0.75 of the amplitude and an input of 1 gives all of it. Without an input the full amplitude
// applies, whatever the depth.
float LFO::valueAt(int t) const {
  float a = amplitude;
  if (const SignalBuffer* in = inputBuffer(1))
    a = in->sampleAt(t) * (amplitude * amplitudeDepth) + amplitude * (1.0f - amplitudeDepth);
  float p = 0.0f;
  if (const SignalBuffer* in = inputBuffer(2)) p = in->sampleAt(t) * phaseDepth * kTwoPi;
  return waveformValue(waveform, wrapAngle(phase + phaseOffset + p)) * a;
}

void LFO::process() {
  float rate = BeatDivisions::rate(divisionIndex, freeRate, instrument->beatsPerSecond);
  if (!voice) phase = BeatDivisions::songPhase(divisionIndex, freeRate, instrument->songBeat, instrument->beatsPerSecond);

  const SignalBuffer* rateInput = inputBuffer(0);
  bandwidth = rate * 16.0f;
  for (int i : {0, 2})
    if (hasInput(i) && inputs[i].source->bandwidth * 4.0f > bandwidth) bandwidth = inputs[i].source->bandwidth * 4.0f;

  SignalBuffer* out = outputs[0];
  if (bandwidth > 0.0f) {
    out->setStep(sampleRate / bandwidth);
  } else {
    out->setStep(256);
  }
  for (int i = 0; i < out->frameCount; ++i) {
    int t = i * out->step;
    out->channel[0][i] = valueAt(t);
    float r = rateInput ? rateInput->sampleAt(t) * rateDepth + rate : rate;
    phase += r * static_cast<float>(out->step) * kTwoPi / sampleRate;
    if (phase > kTwoPi) phase -= kTwoPi;
    // A rate of more than a turn per point would leave the phase growing.
    if (!(std::fabs(phase) <= 2.0f * kTwoPi)) phase = std::isnan(phase) ? 0.0f : std::fmod(phase, kTwoPi);
  }
  out->endValue = valueAt(256);
}
