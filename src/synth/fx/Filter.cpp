/*
 * Designs a cascade of biquad sections from the modulated settings, runs both channels through it
 * and scales the result by a compensation gain. beginBlock() fetches the input and picks the
 * segments; for each one the coefficients at its end become targets, the chains run towards them,
 * and finishSegment() ramps the gain. lastFrequency, lastResonance and startGain carry the values
 * reached into the next block, and resetPending replaces them with those of sample 0.
 * processTogether() takes the same steps for up to four filters at once.
 */
#include "synth/fx/Filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "synth/Conversions.h"
#include "synth/SignalBuffer.h"
#include "synth/Voice.h"

namespace {

// Analog low-pass prototypes: 1 / (den0 + den1 s + den2 s^2).
struct Prototype {
  double den0, den1, den2;
  int order;
};

constexpr Prototype kFirstOrder{1.0, 1.0, 0.0, 1};
constexpr Prototype kButterworth2{1.0, 1.414213562, 1.0, 2};
// The two halves of a fourth-order Butterworth filter, with damping 2 cos(3 pi / 8) and 2 cos(pi /
// 8). Neither is a Butterworth filter alone; the flat passband comes from their product.
constexpr Prototype kButterworth4A{1.0, 0.765367, 1.0, 2};
constexpr Prototype kButterworth4B{1.0, 1.847759, 1.0, 2};

// Sets the peaking section's Q from the resonance width (about -1/24).
constexpr float kWidthBend = -0.04166669f;

void load(BiquadSection& s, const Prototype& p) {
  s.num0 = 1.0;
  s.num1 = s.num2 = 0.0;
  s.den0 = p.den0;
  s.den1 = p.den1;
  s.den2 = p.den2;
  s.order = p.order;
}

// s -> 1/s, renormalised.
void toHighPass(BiquadSection& s) {
  // Substituting 1 / s reverses the denominator's coefficients, and dividing by x makes the
  // highest one 1. The 1 / x put into den0 holds because each prototype's highest coefficient is
  // 1, so this must see freshly loaded sections, before bilinear().
  double x = s.den0;
  if (s.order == 1) {
    s.num1 = s.num0 / x;
    s.num0 = s.num2 = 0.0;
    s.den1 = 1.0;
    s.den2 = 0.0;
  } else {
    s.num2 = s.num0 / x;
    s.num0 = s.num1 = 0.0;
    s.den2 = 1.0;
    s.den1 = s.den1 / x;
  }
  s.den0 = 1.0 / x;
}

// With c = 1 / tan(pi F / sample rate) for the transform at frequency F.
void bilinear(BiquadSection& s, double c) {
  // Replaces s by c (1 - z^-1) / (1 + z^-1) and divides by h so that den0 becomes 1. kButterworth2
  // at a quarter of the rate has c = 1 and h = 3.414, which gives num0 = num2 = 0.293, num1 =
  // 0.586, den1 = 0 and den2 = 0.172: a gain of 1 at 0 Hz.
  double nc = c * c * s.num2, dc = c * c * s.den2;
  double h = dc + s.den0 + c * s.den1;
  double num0 = s.num0, num1 = s.num1, den0 = s.den0, den1 = s.den1;
  s.num0 = (nc + num0 + c * num1) / h;
  s.num1 = 2.0 * (num0 - nc) / h;
  s.num2 = (nc + num0 - c * num1) / h;
  s.den0 = 1.0;
  s.den1 = 2.0 * (den0 - dc) / h;
  s.den2 = (dc + den0 - c * den1) / h;
}

double cotangent(double frequency, double rate) { return 1.0 / std::tan(std::numbers::pi * frequency / rate); }

void copyCoefficients(const BiquadSection& from, BiquadSection& to) {
  to.num0 = from.num0;
  to.num1 = from.num1;
  to.num2 = from.num2;
  to.den0 = from.den0;
  to.den1 = from.den1;
  to.den2 = from.den2;
  to.order = from.order;
}

void peaking(BiquadSection& s, double frequency, double gainDb, double q, double rate) {
  double k = std::tan(std::numbers::pi * frequency / rate);
  double v = std::pow(10.0, gainDb / 20.0);
  // The gain at the centre is top / bottom, which is v for boost and cut alike; at 0 Hz and at
  // half the rate it is 1. At 0 dB wide equals narrow and the section changes nothing. The
  // coefficients leave here unscaled, and design() normalises them.
  double wide = std::max(v, 1.0 / v) / q * k;
  double narrow = k / q;
  double kk = k * k;
  double top = gainDb >= 0.0 ? wide : narrow;
  double bottom = gainDb >= 0.0 ? narrow : wide;
  s.num0 = 1.0 + top + kk;
  s.num1 = 2.0 * (kk - 1.0);
  s.num2 = 1.0 - top + kk;
  s.den0 = 1.0 + bottom + kk;
  s.den1 = 2.0 * (kk - 1.0);
  s.den2 = 1.0 - bottom + kk;
}

void normalise(BiquadSection& s) {
  double a0 = s.den0;
  s.num0 /= a0;
  s.num1 /= a0;
  s.num2 /= a0;
  s.den0 = 1.0;
  s.den1 /= a0;
  s.den2 /= a0;
}

// The factor between two values, whichever is larger. From 0 to a positive value it is infinite
// and counts as a jump; 0 against 0 gives NaN, which fails the comparison, so a resonance resting
// at 0 does not split segments.
double ratio(double a, double b) { return std::max(a, b) / std::min(a, b); }

}  // namespace

Filter::Filter(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode, bool peakStage)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 4), peakStage(peakStage), keyTracking(section == 0) {}

void Filter::setParameter(int index, float value) {
  switch (index) {
    case kType:
      type = settingIndex(value, 0, 2);
      // Another type or slope gives the sections other roles, so their old states are dropped and
      // the next block starts on the new design without a glide.
      resetChains();
      break;
    case kSlope:
      slope = settingIndex(value, 0, 2);
      resetChains();
      break;
    case kCutoff:
      cutoff = value;
      break;
    case kResonance:
      resonance = value;
      break;
    case kResonanceWidth:
      resonanceWidth = value;
      break;
    case kBandwidth:
      bandOctaves = value;
      break;
    default:
      break;
  }
}

void Filter::noteOn(int /*note*/, int /*velocity*/) { resetChains(); }

void Filter::setSampleRate(float rate) {
  Node::setSampleRate(rate);
  // Keeps design frequencies below half the rate, where the cotangent reaches 0. At 44100 the
  // limit is 19845; from 49000 on, 22050 holds.
  highLimit = std::min(0.45 * rate, 22050.0);
  left.setSampleRate(rate);
  right.setSampleRate(rate);
  resetChains();
}

bool Filter::isSounding(bool query) { return isInputSounding(query); }

void Filter::resetChains() {
  left.clearState();
  right.clearState();
  resetPending = true;
}

Filter::Settings Filter::evaluate(int t) const {
  // Modulation slots run cutoff, bandwidth, resonance, width, unlike the order of the parameter
  // slots.
  auto slot = [&](int n) { return static_cast<double>(parameterModulations[n - 1].modulationAt(t)); };
  Settings s;
  s.cutoff = slot(1) + cutoff;
  if (keyTracking) {
    s.cutoff = clampValue(s.cutoff, 0.0, 96.0);
    double pitch = voice->pitchSignal.sampleAt(t);
    // With key tracking the cutoff counts semitones above the voice's pitch: pitch 57 and cutoff
    // 24 give 440 * 2^(12 / 12) = 880 Hz.
    s.frequency = 440.0 * std::pow(2.0, (pitch + s.cutoff - 69.0) / 12.0);
  } else {
    s.frequency = 440.0 * std::pow(2.0, (s.cutoff - 69.0) / 12.0);
  }
  s.bandwidth = clampValue(slot(2) + bandOctaves, 0.0, 10.0);
  s.resonance = clampValue(slot(3) + resonance, 0.0, 60.0);
  s.width = clampValue(slot(4) + resonanceWidth, 0.0, 1.0);
  return s;
}

float Filter::compensationGain(const Settings& s) const {
  // More resonance or width lowers the gain, a higher tracked cutoff raises it. The clamps in
  // evaluate() keep both divisors above 0. Without tracking, resonance 0 and width 0 give r = 7.94
  // * 0.4 = 3.18 and a gain of 0.63.
  double tracking = keyTracking ? 1.0 / (s.cutoff / 12.0 + 1.0) : 1.0;
  double r = tracking * std::pow(10.0, (s.resonance / 1.2 + 18.0) / 20.0) * (0.5 * s.width + 0.4);
  return static_cast<float>(2.0 / r);
}

int Filter::design(BiquadSection* sections, double rate, const Settings& s) const {
  double upper = s.frequency, lower = s.frequency;
  if (type == kBandPass) {
    // A band-pass is a low-pass at the upper edge in series with a high-pass at the lower one. A
    // bandwidth of 2 octaves around 1000 Hz puts the edges at 2000 and 500 Hz.
    double spread = std::pow(2.0, s.bandwidth / 2.0);
    upper = s.frequency * spread;
    lower = s.frequency / spread;
  }
  double upperC = cotangent(clampValue(upper, lowLimit, highLimit), rate);
  double lowerC = cotangent(clampValue(lower, lowLimit, highLimit), rate);

  int count;
  if (slope == 2) {
    load(sections[0], kButterworth4A);
    load(sections[1], kButterworth4B);
    count = 2;
    if (type == kHighPass) {
      toHighPass(sections[0]);
      toHighPass(sections[1]);
    } else if (type == kBandPass) {
      for (int i = 2; i < 4; ++i) {
        load(sections[i], i == 2 ? kButterworth4A : kButterworth4B);
        toHighPass(sections[i]);
        bilinear(sections[i], lowerC);
      }
      count = 4;
    }
    bilinear(sections[0], upperC);
    bilinear(sections[1], upperC);
  } else {
    const Prototype& prototype = slope == 0 ? kFirstOrder : kButterworth2;
    load(sections[0], prototype);
    count = 1;
    if (type == kHighPass) {
      toHighPass(sections[0]);
    } else if (type == kBandPass) {
      load(sections[1], prototype);
      toHighPass(sections[1]);
      bilinear(sections[1], lowerC);
      count = 2;
    }
    bilinear(sections[0], upperC);
  }

  if (peakStage) {
    double q = s.width;
    // Falls from 101.1 at width 0 to 1.1 at width 1, steepest near 0: width 0.5 gives (1 - 0.96) *
    // 100 + 1.1 = 5.1. The divisor stays positive over the whole range.
    double quality = (1.0 - q / (q + (q - 1.0) * kWidthBend)) * 100.0 + 1.1;
    peaking(sections[count], clampValue(s.frequency, lowLimit, highLimit), s.resonance, quality, rate);
    ++count;
  }
  for (int i = 0; i < count; ++i) normalise(sections[i]);
  return count;
}

// Both channels take the same design; the right chain's state stays its own.
bool Filter::DesignInputs::sameAs(const DesignInputs& o) const {
  // The doubles are gathered in arrays because comparing the whole structs by bytes would include
  // the padding after peakStage.
  const double mine[] = {settings.frequency, settings.bandwidth, settings.resonance, settings.width,
                         settings.cutoff,    lowLimit,           highLimit,          rate};
  const double theirs[] = {o.settings.frequency, o.settings.bandwidth, o.settings.resonance, o.settings.width,
                           o.settings.cutoff,    o.lowLimit,           o.highLimit,          o.rate};
  return std::memcmp(mine, theirs, sizeof mine) == 0 && type == o.type && slope == o.slope &&
         peakStage == o.peakStage;
}

Filter::DesignInputs Filter::designInputs(const Settings& s) const {
  return {s, lowLimit, highLimit, left.sampleRate, type, slope, peakStage};
}

void Filter::designChains(const Settings& s, bool immediate) {
  const DesignInputs inputs = designInputs(s);
  // A steady filter asks for the design its targets hold.
  if (!immediate && targetHeld_ && inputs.sameAs(targetInputs_)) {
    left.sectionCount = right.sectionCount = targetCount_;
    return;
  }
  BiquadSection* sections = immediate ? left.current : left.target;
  BiquadSection* mirror = immediate ? right.current : right.target;
  int count = design(sections, left.sampleRate, s);
  left.sectionCount = right.sectionCount = count;
  for (int i = 0; i < count; ++i) copyCoefficients(sections[i], mirror[i]);
  if (!immediate) {
    targetInputs_ = inputs;
    targetCount_ = count;
    targetHeld_ = true;
  }
}

void Filter::designFixed(double frequency) {
  designChains({frequency, 0.0, 0.0, 0.0, 0.0}, true);
  // Equal current and target sections leave nothing to glide. The targets no longer match
  // targetInputs_, so targetHeld_ must be cleared.
  for (BiquadChain* chain : {&left, &right}) std::copy(chain->current, chain->current + chain->sectionCount, chain->target);
  targetHeld_ = false;
}

// Halves the segments while the cutoff would jump by more than 4 % or the
// resonance by more than 1 % from one segment end to the next.
void Filter::refineSegments(int& points, int& length) const {
  double startFrequency = lastFrequency, startResonance = lastResonance;
  if (resetPending) {
    Settings s = evaluate(0);
    startFrequency = s.frequency;
    startResonance = s.resonance;
  }
  // Each halving keeps points * length constant. A cutoff rising evenly from 1000 to 1100 Hz over
  // one segment of 256 samples is split into 2 (first step still a factor of 1.05) and then 4 of
  // 64 samples (1.025), where the search stops. At length 1 it ends whatever the jumps.
  while (length > 1) {
    double frequency = startFrequency, level = startResonance;
    bool jumps = false;
    for (int t = length; t <= 256; t += length) {
      Settings s = evaluate(t);
      if (ratio(frequency, s.frequency) > 1.04 || ratio(level, s.resonance) > 1.01) jumps = true;
      frequency = s.frequency;
      level = s.resonance;
    }
    if (!jumps) return;
    points *= 2;
    length /= 2;
  }
}

bool Filter::beginBlock(Block& block) {
  if (!inUse) return false;
  block.in = passedInput();
  if (!block.in) return false;
  block.in->addDenormalNoise();
  modulationResolution(block.points, block.length);
  refineSegments(block.points, block.length);
  segmentLength = block.length;
  block.gain = startGain;
  if (resetPending) {
    Settings s = evaluate(0);
    designChains(s, true);
    block.gain = startGain = compensationGain(s);
  }
  return true;
}

Filter::Settings Filter::designSegment(const Block& block, int i) {
  Settings s = evaluate((i + 1) * block.length);
  designChains(s, false);
  return s;
}

void Filter::runSegment(const Block& block, int i) {
  const int begin = i * block.length;
  BiquadChain::runPair(left, right, block.in->channel[0] + begin, outputs[0]->channel[0] + begin,
                       block.in->channel[1] + begin, outputs[0]->channel[1] + begin, block.length);
}

void Filter::finishSegment(Block& block, int i, const Settings& s) {
  const int length = block.length, begin = i * length, end = begin + length;
  float* yLeft = outputs[0]->channel[0];
  float* yRight = outputs[0]->channel[1];
  float gain = block.gain;
  // The step is worked out from the gain actually reached, so rounding from earlier segments does
  // not build up.
  float step = (compensationGain(s) - gain) / static_cast<float>(length);
  if (rampStandsStill(gain, step)) {  // a steady filter
    scaleSamples(yLeft + begin, gain, length);
    scaleSamples(yRight + begin, gain, length);
  } else {
    for (int j = begin; j < end; ++j) {
      yLeft[j] *= gain;
      yRight[j] *= gain;
      gain += step;
    }
  }
  block.gain = gain;
  lastFrequency = s.frequency;
  lastResonance = s.resonance;
}

void Filter::endBlock(const Block& block) {
  resetPending = false;
  startGain = block.gain;
}

void Filter::renderSegments(Block& block) {
  for (int i = 0; i < block.points; ++i) {
    const Settings s = designSegment(block, i);
    runSegment(block, i);
    finishSegment(block, i, s);
  }
  endBlock(block);
}

void Filter::process() {
  Block block;
  if (beginBlock(block)) renderSegments(block);
}

void Filter::processTogether(Node* const* nodes, int count) {
  Filter* filters[4];
  Block blocks[4];
  bool together = true;
  for (int k = 0; k < count; ++k) {
    filters[k] = static_cast<Filter*>(nodes[k]);
    const bool runs = filters[k]->beginBlock(blocks[k]);
    if (!runs) blocks[k].in = nullptr;
    together = together && runs && blocks[k].points == blocks[0].points;
  }
  if (!together) {
    // The blocks are already begun, so the fallback renders them directly; process() would begin
    // them again and repeat the noise.
    for (int k = 0; k < count; ++k)
      if (blocks[k].in) filters[k]->renderSegments(blocks[k]);
    return;
  }
  const int length = blocks[0].length;
  for (int i = 0; i < blocks[0].points; ++i) {
    const int begin = i * length;
    // Held from design to finish, because the gain ramps applied after the group run aim at these
    // settings.
    Settings settings[4];
    BiquadChain* chains[8];
    const float* in[8];
    float* out[8];
    for (int k = 0; k < count; ++k) {
      Filter& filter = *filters[k];
      settings[k] = filter.designSegment(blocks[k], i);
      for (int c = 0; c < 2; ++c) {
        chains[2 * k + c] = c == 0 ? &filter.left : &filter.right;
        in[2 * k + c] = blocks[k].in->channel[c] + begin;
        out[2 * k + c] = filter.outputs[0]->channel[c] + begin;
      }
    }
    BiquadChain::runGroup(chains, in, out, 2 * count, length);
    for (int k = 0; k < count; ++k) filters[k]->finishSegment(blocks[k], i, settings[k]);
  }
  for (int k = 0; k < count; ++k) filters[k]->endBlock(blocks[k]);
}
