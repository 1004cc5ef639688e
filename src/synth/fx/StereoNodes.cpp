/*
 * Applies gains to stereo blocks that glide from sample to sample. A lambda in process turns
 * position or width plus modulation into a gain, and rampThroughBlock evaluates it at segment ends
 * and interpolates between them. The ramps carry the last gain into the next block, unless
 * resetPending makes them start afresh. StereoSplit only copies and has no ramp.
 */
#include "synth/fx/StereoNodes.h"

#include <algorithm>

#include "synth/Conversions.h"
#include "synth/SignalBuffer.h"

namespace {

constexpr float kLawDecibels[] = {0.0f, -1.5f, -3.0f, -4.5f, -6.0f};

// Share of input 0 (left) or input 1 (right) at position c.
float share(int side, float c) { return clampValue(side == 0 ? 1.0f - c : c, 0.0f, 1.0f); }

// Runs `ramp` toward gainAt(end) over every modulation segment of the block, calling
// apply(sample, gain) with the gain before each step; on reset it starts at gainAt(0).
template <typename GainAt, typename Apply>
void rampThroughBlock(const Node& node, GainRamp& ramp, bool reset, GainAt gainAt, Apply apply) {
  int points, length;
  node.parameterModulations[0].resolution(points, length);
  if (reset) ramp.current = gainAt(0);
  for (int s = 0; s < points; ++s) {
    const int begin = s * length, end = begin + length;
    ramp.target = gainAt(end);
    // Measured from the gain actually reached, so rounding does not build up over segments. From 0
    // to 1 over 4 samples, apply gets 0, 0.25, 0.5 and 0.75, and the next segment starts at 1.
    ramp.increment = (ramp.target - ramp.current) / static_cast<float>(length);
    // The gain and its step in registers: the samples written cannot change them.
    const float increment = ramp.increment;
    float current = ramp.current;
    for (int j = begin; j < end; ++j) {
      apply(j, current);
      current += increment;
    }
    ramp.current = current;
  }
}

}  // namespace

void PanLaw::set(float parameter) {
  index = saturatingInt(parameter);
  float decibels = index >= 0 && index <= 4 ? kLawDecibels[index] : parameter;
  float v = decibelsToGain(decibels);
  // Solves L/4 + (1 - L)/2 = v, the gain at a share of 0.5. At 0 dB v is 1 and L is -2, which
  // gives -0.5 + 1.5 = 1.
  constant = 2.0f - 4.0f * v;
  correction = 1.0f / v;
}

// Shares 0 and 1 give 0 and 1 under every law. The clamp acts in between: with L = -2 a share of
// 0.75 would give 1.125.
float PanLaw::gain(float d) const { return clampValue(constant * d * d + (1.0f - constant) * d, 0.0f, 1.0f); }

CrossFade::CrossFade(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 2, 1, 1) {
  releaseInputsFirst = false;
}

void CrossFade::setParameter(int index, float value) {
  if (index == kPosition) position = value;
  if (index == kLaw) law.set(value);
}

void CrossFade::noteOn(int /*note*/, int /*velocity*/) { resetPending = true; }

void CrossFade::process() {
  for (int i = 0; i < 2; ++i) {
    // The ramp of an absent input is not updated below, so a change restarts both ramps instead of
    // gliding from an old gain.
    if (hasInput(i) != lastInputs[i]) {
      resetPending = true;
      lastInputs[i] = hasInput(i);
    }
  }
  SignalBuffer* out = outputs[0];
  out->clear();
  for (int i = 0; i < 2; ++i) {
    const SignalBuffer* in = inputBuffer(i);
    if (!in) continue;
    auto gainAt = [&](int t) { return law.gain(share(i, position + parameterModulations[0].modulationAt(t))); };
    rampThroughBlock(*this, ramps[i], resetPending, gainAt, [&](int j, float gain) {
      out->channel[0][j] += in->channel[0][j] * gain;
      out->channel[1][j] += in->channel[1][j] * gain;
    });
  }
  resetPending = false;
}

Pan::Pan(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 1) {}

void Pan::setParameter(int index, float value) {
  if (index == kPosition) position = value;
  if (index == kLaw) law.set(value);
}

void Pan::noteOn(int /*note*/, int /*velocity*/) { resetPending = true; }

void Pan::process() {
  const SignalBuffer* in = passedInput();
  // Returns with resetPending untouched, so a pending reset waits for the first block that has an
  // input.
  if (!in) return;
  SignalBuffer* out = outputs[0];
  for (int c = 0; c < 2; ++c) {
    auto gainAt = [&](int t) {
      // Applied after the clamp, so the result may exceed 1: at -3 dB the centre gives 0.708 *
      // 1.413 = 1 and a hard side 1.413.
      return law.gain(share(c, position + parameterModulations[0].modulationAt(t))) * law.correction;
    };
    rampThroughBlock(*this, ramps[c], resetPending, gainAt,
                     [&](int j, float gain) { out->channel[c][j] = in->channel[c][j] * gain; });
  }
  resetPending = false;
}

StereoWidth::StereoWidth(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 1) {}

void StereoWidth::setParameter(int index, float value) {
  if (index == kWidth) width = value;
}

void StereoWidth::noteOn(int /*note*/, int /*velocity*/) { resetPending = true; }

void StereoWidth::process() {
  const SignalBuffer* in = passedInput();
  if (!in) return;
  SignalBuffer* out = outputs[0];
  auto widthAt = [&](int t) { return clampValue(width + parameterModulations[0].modulationAt(t), 0.0f, 1.0f); };
  rampThroughBlock(*this, ramp, resetPending, widthAt, [&](int j, float w) {
    float l = in->channel[0][j], r = in->channel[1][j];
    // A width of 0.5 gives back l and r. At width 1, l = 1 and r = 0 make mid 0.5 and side -1, so
    // 1.5 and -0.5 come out.
    float mid = (l + r) * 0.5f, side = (r - l) * w;
    out->channel[0][j] = mid - side;
    out->channel[1][j] = mid + side;
  });
  resetPending = false;
}

StereoSplit::StereoSplit(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 2, 1) {
  releaseInputsFirst = false;
}

void StereoSplit::process() {
  SignalBuffer* left = outputs[0];
  SignalBuffer* right = outputs[1];
  const SignalBuffer* in = inputBuffer(0);
  // Leaves the opposite channel of each output silent, and both outputs silent without an input.
  left->clear();
  right->clear();
  if (!in) return;
  std::copy(in->channel[0], in->channel[0] + 256, left->channel[0]);
  std::copy(in->channel[1], in->channel[1] + 256, right->channel[1]);
}
