/*
 * Drives two kinds of node from the same curve. Parameters collect in the node's own settings,
 * which the curve copies at note-on, so a change takes effect with the next note. ASDRGain ramps
 * its gain linearly between points of the curve, while Envelope writes the points themselves. The
 * curve counts time with its own sample rate, so both nodes must pass theirs on.
 */
#include "synth/Envelopes.h"

#include "synth/Conversions.h"
#include "synth/SignalBuffer.h"

namespace {

const float kSilence = decibelsToGain(-72.0f);

}  // namespace

ASDRGain::ASDRGain(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 0) {}

void ASDRGain::setParameter(int index, float value) {
  settings.set(index, index == EnvelopeSettings::kSustainLevel ? decibelsToGain(value) : value);
}

void ASDRGain::noteOn(int /*note*/, int /*velocity*/) {
  curve.trigger(settings);
  // The first ramp climbs from silence, not from the gain the previous note ended on.
  gain = 0.0f;
}

void ASDRGain::noteOff() { curve.startRelease(); }

void ASDRGain::setSampleRate(float rate) {
  Node::setSampleRate(rate);
  curve.setSampleRate(rate);
}

void ASDRGain::process() {
  SignalBuffer* in = passedInput();
  if (!in) return;
  SignalBuffer* out = outputs[0];
  in->copyTo(*out);
  in->addDenormalNoise();

  // Near a change of segment the gain follows the curve sample by sample.
  const float b = 256.0f / sampleRate;
  const int segment = curve.segmentAt(curve.time);
  float* left = out->channel[0];
  float* right = out->channel[1];
  // Looks one block back and one ahead. Without a start delay, a new note looks back to a negative
  // time, which counts as kDelay, so its attack starts in single-sample steps.
  stepLength = curve.segmentAt(curve.time - b) == segment && curve.segmentAt(curve.time + b) == segment ? 64 : 1;
  for (int start = 0; start < 256; start += stepLength) {
    stepTarget = curve.peek(stepLength);
    gainIncrement = (stepTarget - gain) / static_cast<float>(stepLength);
    // The gain and its step in registers: the samples written cannot change them.
    const float increment = gainIncrement;
    float next = gain;
    if (rampStandsStill(next, increment)) {  // a flat step (sustain)
      scaleSamples(left + start, next, stepLength);
      scaleSamples(right + start, next, stepLength);
      curve.advance(stepLength);
      continue;
    }
    for (int j = start; j < start + stepLength; ++j) {
      float g = next;
      next += increment;
      left[j] *= g;
      right[j] *= g;
    }
    gain = next;
    curve.advance(stepLength);
  }
}

bool ASDRGain::isSounding(bool query) {
  if (soundingMemo) return true;
  if (!hasInput(0) || !inputs[0].source->isSounding(query) || !query) return soundingMemo;
  if (!curve.active) {
    soundingMemo = false;
  } else if (!curve.released || curve.time <= curve.releaseStart) {
    // Until the release begins, even a level of 0, as in the start delay, counts as sounding.
    soundingMemo = true;
  } else {
    // The endless release never gets to kFinished, so a threshold has to end it: -72 dB is a gain
    // of about 0.00025.
    soundingMemo = curve.peek(0) >= kSilence;
  }
  return soundingMemo;
}

Envelope::Envelope(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 0) {}

void Envelope::setParameter(int index, float value) {
  // A value of 0 gives a flat sustain, 1 a rise of about 6 dB per second.
  settings.set(index, index == EnvelopeSettings::kSustainSlope ? gainToDecibels(value + 1.0f) : value);
}

void Envelope::noteOn(int /*note*/, int /*velocity*/) {
  SignalBuffer* out = outputs[0];
  out->clear();
  out->endValue = 0.0f;
  curve.trigger(settings);
}

void Envelope::noteOff() { curve.startRelease(); }

void Envelope::setSampleRate(float rate) {
  Node::setSampleRate(rate);
  curve.setSampleRate(rate);
}

void Envelope::process() {
  bandwidth = sampleRate / 64.0f;
  SignalBuffer* out = outputs[0];
  out->setStep(64);
  for (int i = 0; i < 4; ++i) out->channel[0][i] = curve.next(64);
  // The four calls have moved the curve on by 256 samples, so this is the level where the next
  // block begins.
  out->endValue = curve.valueAt(curve.time);
}
