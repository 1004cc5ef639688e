/*
 * Turns the instrument's pitch bend and modulation wheel values into control signals of one point
 * per block, both through rampTo().
 */
#include "synth/fx/ControllerNodes.h"

#include "synth/Instrument.h"
#include "synth/SignalBuffer.h"

namespace {

// One point per block: the last block's end value, then a ramp to `value`.
void rampTo(Node& node, float value) {
  node.bandwidth = node.sampleRate / 256.0f;
  SignalBuffer* out = node.outputs[0];
  out->setStep(256);
  // The old end value must be copied before it is overwritten, so that this block starts exactly
  // where the last one ended and the signal has no step.
  out->channel[0][0] = out->endValue;
  out->endValue = value;
}

}  // namespace

PitchBend::PitchBend(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 0) {}

void PitchBend::process() { rampTo(*this, instrument->pitchBend); }

ModWheel::ModWheel(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 0) {}

void ModWheel::process() { rampTo(*this, instrument->modWheel); }
