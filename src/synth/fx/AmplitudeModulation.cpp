/*
 * Brings each connected input to twice the sample rate, multiplies the two there, sums the three
 * terms with ramped gains and halves the rate again. Gains carry over from block to block, so a
 * level change glides; resetPending makes them jump instead after a note start or a change of
 * connections.
 */
#include "synth/fx/AmplitudeModulation.h"

#include "synth/Conversions.h"

AmplitudeModulation::AmplitudeModulation(Instrument* instrument, Voice* voice, int nodeIndex, int section,
                                         int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 2, 1, 3) {
  for (HalfBandFilter* filter : {&upsamplers[0], &upsamplers[1], &downsampler})
    filter->design(HalfBandFilter::kTransition, HalfBandFilter::kAttenuation);
  for (SignalBuffer* buffer : {&upsampled[0], &upsampled[1], &product, &sum}) buffer->init(2, 512);
}

void AmplitudeModulation::setParameter(int index, float value) {
  if (index == kProductLevel) productLevel = value;
  // Slot 2 lands in inputLevels[0] and slot 3 in inputLevels[1].
  if (index == kInput0Level || index == kInput1Level) inputLevels[index - kInput0Level] = value;
}

void AmplitudeModulation::noteOn(int, int) { resetPending = true; }

void AmplitudeModulation::addTerm(const SignalBuffer& term, float& gain, float level, int slot, int points,
                                  int length) {
  const ParameterModulation& modulation = parameterModulations[slot];
  if (resetPending) gain = decibelsToGain(level + modulation.modulationAt(0));
  const int n = 2 * length;
  float* left = sum.channel[0];
  float* right = sum.channel[1];
  for (int segment = 0; segment < points; ++segment) {
    // The ramp aims at the level of the segment's end, and the next segment starts from there.
    // Levels and modulation add in decibels before the conversion, so modulation multiplies the
    // gain.
    float target = decibelsToGain(level + modulation.modulationAt((segment + 1) * length));
    float step = (target - gain) / static_cast<float>(n);
    // The ramp in a local while the sum is written (a sample store could otherwise reach it).
    float g = gain;
    for (int j = segment * n; j < (segment + 1) * n; ++j) {
      left[j] += term.channel[0][j] * g;
      right[j] += term.channel[1][j] * g;
      g += step;
    }
    gain = g;
  }
}

void AmplitudeModulation::process() {
  bool valid[2];
  for (int i = 0; i < 2; ++i) {
    valid[i] = hasInput(i);
    // A filter's history and a term's gain stand still while its input is missing, so both start
    // afresh when a connection changes.
    if (valid[i] != lastInputs[i]) {
      resetPending = true;
      lastInputs[i] = valid[i];
      upsamplers[i].clear();
    }
    if (valid[i]) {
      upsamplers[i].upsample(*inputBuffer(i), upsampled[i]);
    } else {
      upsampled[i].clear();
    }
  }
  bool both = valid[0] && valid[1];
  if (both) {
    for (int c = 0; c < 2; ++c)
      for (int j = 0; j < 512; ++j) product.channel[c][j] = upsampled[0].channel[c][j] * upsampled[1].channel[c][j];
  } else {
    product.clear();
  }

  int points, length;
  modulationResolution(points, length);
  sum.clear();
  // The modulation slots are ordered differently from the gains: the product uses slot 0 but
  // gains[2].
  if (valid[0]) addTerm(upsampled[0], gains[0], inputLevels[0], 1, points, length);
  if (valid[1]) addTerm(upsampled[1], gains[1], inputLevels[1], 2, points, length);
  if (both) addTerm(product, gains[2], productLevel, 0, points, length);

  SignalBuffer* out = outputs[0];
  if (valid[0] || valid[1]) {
    downsampler.downsample(sum, out->channel);
  } else {
    out->clear();
  }
  // Cleared only after all terms have seen it.
  resetPending = false;
}
