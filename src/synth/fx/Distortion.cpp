/*
 * Shapes the input at four times the sample rate: both channels are upsampled twice, multiplied by
 * a drive gain, bent by one of three curves, multiplied by an output gain and brought back down.
 * setParameter() and noteOn() just store values; process() reads them through evaluate(), which
 * adds the modulation. The three ramped values live in members, so a block carries on where the
 * last one stopped unless resetPending asks for a start at the values of sample 0.
 */
#include "synth/fx/Distortion.h"

#include <cmath>

#include "synth/Conversions.h"
#include "synth/fx/RationalBend.h"

namespace {

constexpr int kOversampling = 4;

template <int kShape>
float shaped(float x, float k) {
  if constexpr (kShape == 0) {
    // Soft clipper: small-signal gain 1/12, tending to +-1.
    float a = std::fabs(x);
    // Works on |x| so that the curve is odd, and the divisor stays at 24 or more. For x = 1, b is
    // 12 and the result 12 / 36 = 1/3.
    float b = ((a + 3.0f) * a + 6.0f) * a + 2.0f;
    return x * b / (a * b + 24.0f);
  } else if constexpr (kShape == 1) {
    return rationalBend(x, k);
  } else {
    return clampValue(x, -1.0f, 1.0f);
  }
}

}  // namespace

Distortion::Distortion(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 3) {
  for (HalfBandFilter* filter : {&upsamplers[0], &upsamplers[1], &downsamplers[0], &downsamplers[1]})
    filter->design(HalfBandFilter::kTransition, HalfBandFilter::kAttenuation);
  twice.init(2, 512);
  fourTimes.init(2, 1024);
}

void Distortion::setParameter(int index, float value) {
  switch (index) {
    case kShape:
      shape = settingIndex(value, 0, kLastShape);
      resetPending = true;
      break;
    case kDrive:
      drive = value;
      break;
    case kOutputLevel:
      outputLevel = value;
      break;
    case kShapeAmount:
      shapeAmount = value * 0.5f + 0.5f;
      break;
    default:
      break;
  }
}

void Distortion::noteOn(int, int) { resetPending = true; }

bool Distortion::isSounding(bool query) { return isInputSounding(query); }

Distortion::Settings Distortion::evaluate(int t) const {
  // The shape constant runs from -1 at s = 0.5 to about -0.001 at s = 0.999. An amount of 0.5 is
  // stored as 0.75 and gives 1 - 1 / 0.75 = -1/3.
  float s = clampValue(0.5f * parameterModulations[2].modulationAt(t) + shapeAmount, 0.5f, 0.999f);
  return {decibelsToGain(drive + parameterModulations[0].modulationAt(t)),
          decibelsToGain(outputLevel + parameterModulations[1].modulationAt(t)), 1.0f - 1.0f / s};
}

template <int kShape>
void Distortion::shapeBlock(int points, int length) {
  const int n = kOversampling * length;
  float* left = fourTimes.channel[0];
  float* right = fourTimes.channel[1];
  for (int segment = 0; segment < points; ++segment) {
    // evaluate() takes positions at the base rate, while n and j count oversampled samples: with
    // length 64, segment 0 ramps over 256 samples towards the values at t = 64.
    Settings target = evaluate((segment + 1) * length);
    float driveStep = (target.driveGain - driveGain) / static_cast<float>(n);
    float outputStep = (target.outputGain - outputGain) / static_cast<float>(n);
    float shapeStep = (target.shapeConstant - shapeConstant) / static_cast<float>(n);
    // The ramps in locals while the samples are written (a sample store could otherwise
    // reach them, and every step would go through memory).
    float drive = driveGain, output = outputGain, constant = shapeConstant;
    for (int j = segment * n; j < (segment + 1) * n; ++j) {
      left[j] = shaped<kShape>(left[j] * drive, constant) * output;
      right[j] = shaped<kShape>(right[j] * drive, constant) * output;
      drive += driveStep;
      output += outputStep;
      constant += shapeStep;
    }
    driveGain = drive, outputGain = output, shapeConstant = constant;
  }
}

void Distortion::process() {
  bool valid = hasInput(0);
  // A block without input also clears resetPending, so the return of the input has to set it
  // again; otherwise the gains would ramp from stale values.
  if (valid != lastInput) {
    resetPending = true;
    lastInput = valid;
  }
  int points, length;
  modulationResolution(points, length);
  SignalBuffer* out = outputs[0];
  if (valid) {
    upsamplers[0].upsample(*inputBuffer(0), twice);
    upsamplers[1].upsample(twice, fourTimes);
    if (resetPending) {
      Settings start = evaluate(0);
      driveGain = start.driveGain;
      outputGain = start.outputGain;
      shapeConstant = start.shapeConstant;
    }
    switch (shape) {
      case 0:
        shapeBlock<0>(points, length);
        break;
      case 1:
        shapeBlock<1>(points, length);
        break;
      default:
        shapeBlock<2>(points, length);
        break;
    }
    downsamplers[0].downsample(fourTimes, twice.channel);
    downsamplers[1].downsample(twice, out->channel);
  } else {
    out->clear();
  }
  resetPending = false;
}
