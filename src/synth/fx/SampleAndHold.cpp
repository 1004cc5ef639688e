/*
 * Writes one held value per 256-sample block and replaces it when a phase wraps. In a voice the
 * node counts its own phase from the note on; at instrument level it takes the phase from the song
 * beat. Both ways end in takeValue, directly or through triggerPending.
 */
#include "synth/fx/SampleAndHold.h"

#include <numbers>

#include "base/Noise.h"
#include "synth/Instrument.h"
#include "synth/SignalBuffer.h"
#include "synth/fx/BeatDivisions.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

}  // namespace

SampleAndHold::SampleAndHold(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 0) {}

void SampleAndHold::setParameter(int index, float value) {
  if (index == kDivision) divisionIndex = BeatDivisions::index(value);
  if (index == kRate) freeRate = value;
  if (index == kAmount) amount = value;
}

void SampleAndHold::noteOn(int, int) {
  phase = 0.0f;
  triggerPending = true;
  outputs[0]->clearFirst();
}

void SampleAndHold::takeValue() {
  const SignalBuffer* source = inputBuffer(0);
  heldValue = source ? source->sampleAt(0) : noiseRandomSigned(noiseSeed);
}

void SampleAndHold::process() {
  float rate = BeatDivisions::rate(divisionIndex, freeRate, instrument->beatsPerSecond);
  if (!voice) {
    // Instrument level: the phase follows the song, and a wrap since the last block triggers.
    float next = BeatDivisions::songPhase(divisionIndex, freeRate, instrument->songBeat, instrument->beatsPerSecond);
    // A phase below the last block's means a new cycle began: 6.1 then 0.2 triggers, 0.2 then 0.5
    // does not.
    if (phase > next) triggerPending = true;
    phase = next;
  }
  bandwidth = rate * 16.0f;
  if (triggerPending) {
    takeValue();
    triggerPending = false;
  }
  SignalBuffer* out = outputs[0];
  out->setStep(256);
  out->channel[0][0] = heldValue * amount;
  if (voice) {
    phase += rate * kTwoPi * 256.0f / sampleRate;
    // Runs after channel[0][0] is written, so the block starts on the old value and endValue
    // already carries the new one.
    if (phase > kTwoPi) {
      phase -= kTwoPi;
      takeValue();
    }
  }
  out->endValue = heldValue * amount;
}
