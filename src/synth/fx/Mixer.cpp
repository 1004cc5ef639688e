/*
 * Sums the connected inputs into one stereo output, turning each input's decibel setting plus its
 * modulation into a linear gain that ramps piecewise across the block. The mixer counts as
 * sounding as soon as one input does.
 */
#include "synth/fx/Mixer.h"

#include "synth/Conversions.h"
#include "synth/SignalBuffer.h"

Mixer::Mixer(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, typeCode == 5 ? 1 : 4, 1, 4) {
  releaseInputsFirst = false;
}

void Mixer::setParameter(int index, float value) {
  if (index >= kGain0 && index <= kGain3) gains[index - kGain0] = value;
}

void Mixer::process() {
  if (!inUse) return;
  SignalBuffer* out = outputs[0];
  // Inputs are added onto the output, so it must start from silence; with nothing connected it
  // stays silent.
  out->clear();
  for (int i = 0; i < inputCount; ++i) {
    const SignalBuffer* in = inputBuffer(i);
    if (!in) continue;
    const ParameterModulation& modulation = parameterModulations[i];
    int points, length;
    modulation.resolution(points, length);
    const float start = decibelsToGain(gains[i] + modulation.modulationAt(0));
    // Both channels take the same gain ramp, side by side.
    float gain = start;
    for (int s = 0; s < points; ++s) {
      const int begin = s * length, end = begin + length;
      // Aims from the gain actually reached, so a difference skipped by the constant-gain branch
      // below carries into the next segment instead of being lost.
      const float increment = (decibelsToGain(gains[i] + modulation.modulationAt(end)) - gain) / static_cast<float>(length);
      if (rampStandsStill(gain, increment)) {
        addScaledSamples(out->channel[0] + begin, in->channel[0] + begin, gain, length);
        addScaledSamples(out->channel[1] + begin, in->channel[1] + begin, gain, length);
        continue;
      }
      for (int j = begin; j < end; ++j) {
        out->channel[0][j] += in->channel[0][j] * gain;
        out->channel[1][j] += in->channel[1][j] * gain;
        gain += increment;
      }
    }
  }
}

bool Mixer::isSounding(bool query) {
  // Only a positive answer is remembered; otherwise the inputs are asked again on each call.
  if (soundingMemo) return true;
  for (int i = 0; i < inputCount; ++i) {
    if (hasInput(i) && inputs[i].source->isSounding(query)) {
      soundingMemo = true;
      return true;
    }
  }
  return false;
}
