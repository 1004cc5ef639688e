/*
 * Turns a voice's velocity and pitch into control signals of one point per 256 samples, and gives
 * the voice mix its stereo buffer.
 */
#include "synth/VoiceNodes.h"

#include "base/SaturatingInt.h"
#include "synth/SignalBuffer.h"
#include "synth/Voice.h"

VoiceMix::VoiceMix(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 0) {
  outputs[0] = new SignalBuffer();
  outputs[0]->init(2, 256);
}

Velocity::Velocity(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 0) {}

void Velocity::process() {
  // 0.00390625 is 1/256, matching the step below: at 44100 Hz the signal has about 172 points a
  // second.
  bandwidth = sampleRate * 0.00390625f;
  SignalBuffer* out = outputs[0];
  out->setStep(256);
  float value = static_cast<float>(voice->velocity) / 127.0f;
  out->channel[0][0] = value;
  // Equal start and end values keep the signal flat across the block.
  out->endValue = value;
}

KeyFollow::KeyFollow(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 0) {}

void KeyFollow::setParameter(int index, float value) {
  if (index == kReference) referenceNote = saturatingInt(value);
}

void KeyFollow::process() {
  bandwidth = sampleRate * 0.00390625f;
  SignalBuffer* out = outputs[0];
  out->setStep(256);
  const SignalBuffer& pitch = voice->pitchSignal;
  float reference = static_cast<float>(referenceNote);
  // Needs this block's pitch signal already written; pitch 72 against reference 60 gives 12/127,
  // about 0.094.
  out->channel[0][0] = (pitch.channel[0][0] - reference) / 127.0f;
  // Taken from the pitch's own end, so a glide within the block carries through.
  out->endValue = (pitch.endValue - reference) / 127.0f;
}
