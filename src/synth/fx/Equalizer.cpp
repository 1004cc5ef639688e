/*
 * Filters both channels through two shelves, low then high. For each segment of a block,
 * designSegment() computes the coefficients for the segment's end as targets, then the chains run
 * and glide there from their current ones. A pending reset makes beginBlock() design the current
 * coefficients at sample 0, so a new note does not glide in from old settings. processTogether()
 * takes the same steps for up to four equalisers, running their channels as one group.
 */
#include "synth/fx/Equalizer.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "synth/Conversions.h"
#include "synth/SignalBuffer.h"

namespace {

double shelfTangent(float frequency, float octaves, float rate) {
  // The shift in octaves is applied before the limits: 1000 Hz shifted by 1 is 2000 Hz, and at a
  // rate of 48000 the result is tan(pi / 24), about 0.132.
  double f = clampValue(frequency * std::pow(2.0, static_cast<double>(octaves)), 20.0, 20000.0);
  return std::tan(std::numbers::pi * f / rate);
}

void setCoefficients(BiquadSection& s, double b0, double b1, double b2, double a0, double a1, double a2) {
  s.num0 = b0 / a0;
  s.num1 = b1 / a0;
  s.num2 = b2 / a0;
  s.den0 = 1.0;
  s.den1 = a1 / a0;
  s.den2 = a2 / a0;
}

void lowShelf(BiquadSection& s, double k, double v) {
  // The gain goes into the numerator for a boost and, inverted, into the denominator for a cut, so
  // equal boosts and cuts are mirror images. At 0 Hz the section's gain is b / c = v, at half the
  // sample rate it is 1. For v = 0.5, b is 1 and c is 2.
  double b = v >= 1.0 ? v : 1.0;
  double c = v >= 1.0 ? 1.0 : 1.0 / v;
  double kk = k * k;
  setCoefficients(s, 1.0 + std::sqrt(2.0 * b) * k + b * kk, 2.0 * (b * kk - 1.0), 1.0 - std::sqrt(2.0 * b) * k + b * kk,
                  1.0 + std::sqrt(2.0 * c) * k + c * kk, 2.0 * (c * kk - 1.0), 1.0 - std::sqrt(2.0 * c) * k + c * kk);
}

void highShelf(BiquadSection& s, double k, double v) {
  const double root2 = std::numbers::sqrt2;
  double kk = k * k;
  // Both branches reach v at half the sample rate, and they meet at v = 1, where numerator and
  // denominator are equal and the signal passes unchanged.
  if (v >= 1.0) {
    double d = 1.0 + root2 * k + kk;
    s.num0 = (v + std::sqrt(2.0 * v) * k + kk) / d;
    s.num1 = 2.0 * (kk - v) / d;
    s.num2 = (v - std::sqrt(2.0 * v) * k + kk) / d;
    s.den1 = 2.0 * (kk - 1.0) / d;
    s.den2 = (1.0 - root2 * k + kk) / d;
  } else {
    // d and e are the same polynomial scaled by w: a proper shelf, 1 at 0 Hz.
    double w = 1.0 / v;
    double d = w + std::sqrt(2.0 * w) * k + kk;
    double e = 1.0 + std::sqrt(2.0 / w) * k + kk / w;
    s.num0 = (1.0 + root2 * k + kk) / d;
    s.num1 = 2.0 * (kk - 1.0) / d;
    s.num2 = (1.0 - root2 * k + kk) / d;
    s.den1 = 2.0 * (kk / w - 1.0) / e;
    s.den2 = (1.0 - std::sqrt(2.0 / w) * k + kk / w) / e;
  }
  s.den0 = 1.0;
}

}  // namespace

Equalizer::Equalizer(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 4) {
  left.sectionCount = right.sectionCount = 2;
}

void Equalizer::setParameter(int index, float value) {
  switch (index) {
    case kLowGain:
      lowGain = value;
      break;
    case kHighGain:
      highGain = value;
      break;
    case kLowFrequency:
      lowFrequency = value;
      break;
    case kHighFrequency:
      highFrequency = value;
      break;
    default:
      break;
  }
}

void Equalizer::noteOn(int /*note*/, int /*velocity*/) {
  resetPending = true;
  left.clearState();
  right.clearState();
}

bool Equalizer::isSounding(bool query) { return isInputSounding(query); }

Equalizer::DesignInputs Equalizer::designInputs(int t) const {
  // Slots count from 1 here. The first two add dB to the gains; the last two are octave shifts
  // that shelfTangent() applies.
  auto slot = [&](int n) { return parameterModulations[n - 1].modulationAt(t); };
  return {{lowGain + slot(1), highGain + slot(2), lowFrequency, slot(3), highFrequency, slot(4), sampleRate}};
}

void Equalizer::design(BiquadSection* sections, const DesignInputs& inputs) {
  const float* v = inputs.values;
  double low = std::pow(10.0, static_cast<double>(v[0]) / 20.0);
  double high = std::pow(10.0, static_cast<double>(v[1]) / 20.0);
  lowShelf(sections[0], shelfTangent(v[2], v[3], v[6]), low);
  highShelf(sections[1], shelfTangent(v[4], v[5], v[6]), high);
}

// Both channels take the same design (their states stay their own), and run side by side.
void Equalizer::designBoth(BiquadSection* leftSections, BiquadSection* rightSections, const DesignInputs& inputs) {
  design(leftSections, inputs);
  for (int i = 0; i < 2; ++i) {
    BiquadSection& to = rightSections[i];
    const BiquadSection& from = leftSections[i];
    to.num0 = from.num0, to.num1 = from.num1, to.num2 = from.num2;
    to.den0 = from.den0, to.den1 = from.den1, to.den2 = from.den2;
  }
}

SignalBuffer* Equalizer::beginBlock(int& points, int& length) {
  SignalBuffer* in = passedInput();
  if (!in) return nullptr;
  in->addDenormalNoise();
  modulationResolution(points, length);
  if (resetPending) designBoth(left.current, right.current, designInputs(0));
  return in;
}

void Equalizer::designSegment(int end) {
  // The comparison below is of bytes, so 0 and -0 differ, which costs no more than a repeated
  // design. The rate is among the inputs, so a new rate also leads to a new design.
  const DesignInputs inputs = designInputs(end);
  // A steady equaliser asks for the design its targets hold (the runs leave the targets as
  // they are): the same inputs design them again bit for bit.
  if (targetHeld_ && std::memcmp(inputs.values, targetInputs_.values, sizeof inputs.values) == 0) return;
  designBoth(left.target, right.target, inputs);
  targetInputs_ = inputs;
  targetHeld_ = true;
}

void Equalizer::renderSegments(const SignalBuffer& in, int points, int length) {
  SignalBuffer* out = outputs[0];
  for (int i = 0; i < points; ++i) {
    int begin = i * length;
    designSegment(begin + length);
    BiquadChain::runPair(left, right, in.channel[0] + begin, out->channel[0] + begin, in.channel[1] + begin,
                         out->channel[1] + begin, length);
  }
  resetPending = false;
}

void Equalizer::process() {
  int points, length;
  if (SignalBuffer* in = beginBlock(points, length)) renderSegments(*in, points, length);
}

void Equalizer::processTogether(Node* const* nodes, int count) {
  // Room for four nodes with two chains each: count must not exceed 4, and each node must be an
  // Equalizer for the cast to hold.
  Equalizer* equalizers[4];
  SignalBuffer* in[4];
  int points[4] = {}, length[4] = {};
  bool together = true;
  for (int k = 0; k < count; ++k) {
    equalizers[k] = static_cast<Equalizer*>(nodes[k]);
    in[k] = equalizers[k]->beginBlock(points[k], length[k]);
    together = together && in[k] && points[k] == points[0];
  }
  // beginBlock() has already run for every node, so the fallback goes straight to
  // renderSegments(); calling process() would add the denormal noise a second time.
  if (!together) {
    for (int k = 0; k < count; ++k)
      if (in[k]) equalizers[k]->renderSegments(*in[k], points[k], length[k]);
    return;
  }
  for (int i = 0; i < points[0]; ++i) {
    const int begin = i * length[0];
    BiquadChain* chains[8];
    const float* from[8];
    float* to[8];
    for (int k = 0; k < count; ++k) {
      Equalizer& equalizer = *equalizers[k];
      equalizer.designSegment(begin + length[0]);
      for (int c = 0; c < 2; ++c) {
        // Left channels take the even places and right channels the odd ones: equaliser 1 fills
        // places 2 and 3.
        chains[2 * k + c] = c == 0 ? &equalizer.left : &equalizer.right;
        from[2 * k + c] = in[k]->channel[c] + begin;
        to[2 * k + c] = equalizer.outputs[0]->channel[c] + begin;
      }
    }
    BiquadChain::runGroup(chains, from, to, 2 * count, length[0]);
  }
  for (int k = 0; k < count; ++k) equalizers[k]->resetPending = false;
}
