/*
 * Writes the input plus decayed repeats into a stereo ring and mixes reads from it with the dry
 * signal. The order within a block is fixed: writeFeedback() fills the new block of both ring
 * channels, filterFeedback() shapes it in place if a filter is on, and only then does
 * writeOutput() read it. These passes share one read position ramp and restart it per channel, so
 * endBlock() must follow the last of them. The inner filters hold coefficients and state, while
 * the filtering itself runs in two cascades.
 */
#include "synth/fx/Delay.h"

#include <algorithm>
#include <cmath>

#include "synth/Conversions.h"
#include "synth/Instrument.h"
#include "synth/fx/BeatDivisions.h"

namespace {

constexpr float kRingSeconds = 8.0f;
constexpr int kBlock = 256;
// One over the square root of two: equal inputs of 1.0 give a mono value of 1.414.
constexpr float kMonoSum = 0.70710677f;

// Inner filter slopes as the filter's slope parameter takes them (truncated there).
constexpr float kFilterSlopes[] = {0.0f, 0.25f, 1.25f};

constexpr int kFilterTypeCode = 1;

}  // namespace

Delay::Delay(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 1, 1, 4),
      highPass(instrument, voice, -1, 1, kFilterTypeCode, false),
      lowPass(instrument, voice, -1, 1, kFilterTypeCode, false) {
  highPass.setParameter(Filter::kType, Filter::kHighPass);
  lowPass.setParameter(Filter::kType, Filter::kLowPass);
}

void Delay::setParameter(int index, float value) {
  switch (index) {
    case kDivision:
      divisionIndex = BeatDivisions::index(value);
      break;
    case kTime:
      freeTime = value;
      break;
    case kFeedback:
      feedback = value;
      break;
    case kDry:
      dryLevel = value;
      break;
    case kWet:
      wetLevel = value;
      break;
    case kRouting:
      routingMode = settingIndex(value, kStraight, kPingPongOtherSide);
      break;
    case kHighPass:
    case kLowPass: {
      // 0 off, 1 first order, 2 second-order Butterworth.
      int mode = settingIndex(value, 0, 2);
      (index == kHighPass ? highPassEnabled : lowPassEnabled) = mode != 0;
      // Switching a filter off leaves its slope as it was; modes 1 and 2 pass 0.25 and 1.25.
      if (mode != 0) (index == kHighPass ? highPass : lowPass).setParameter(Filter::kSlope, kFilterSlopes[mode]);
      break;
    }
    case kHighPassCutoff:
      highPass.setParameter(Filter::kCutoff, value);
      break;
    case kLowPassCutoff:
      lowPass.setParameter(Filter::kCutoff, value);
      break;
    default:
      break;
  }
}

void Delay::noteOn(int note, int velocity) {
  // Only the ramps and inner filters are told of the note; the ring keeps its contents, so earlier
  // repeats go on sounding.
  resetPending = true;
  highPass.noteOn(note, velocity);
  lowPass.noteOn(note, velocity);
}

void Delay::setSampleRate(float rate) {
  Node::setSampleRate(rate);
  ring.allocate(kRingSeconds, rate);
  highPass.setSampleRate(rate);
  lowPass.setSampleRate(rate);
}

void Delay::setBlockSize(int frames) {
  Node::setBlockSize(frames);
  highPass.setBlockSize(frames);
  lowPass.setBlockSize(frames);
}

bool Delay::isSounding(bool query) { return isInputSounding(query); }

float Delay::delayTime() const {
  if (divisionIndex == 0) return freeTime;
  // A division value of 4 lasts one beat: at 2 beats per second, 4 / (4 * 2) = 0.5 s. A value of 8
  // gives 0.25 s.
  return 4.0f / (BeatDivisions::value(divisionIndex) * instrument->beatsPerSecond);
}

float Delay::tailTime() { return divisionIndex != 0 ? delayTime() + 0.1f : freeTime; }

float Delay::readPositionAt(int t) const {
  float seconds = delayTime() + parameterModulations[0].modulationAt(t);
  return static_cast<float>(ring.writePosition + t) - seconds * sampleRate;
}

void Delay::writeFeedback(const SignalBuffer& in, int c, int points, int length) {
  // Feedback is in decibels per second, so the decay rate stays the same when the delay time
  // changes. At -12 and a delay of 0.5 s each repeat drops by 6 dB, a gain of about 0.5.
  auto gainAt = [&](int t) { return decibelsToGain(delayTime() * (feedback + parameterModulations[1].modulationAt(t))); };
  readPosition.restart(resetPending, readPositionAt(0));
  feedbackGain.restart(resetPending, gainAt(0));
  const float* inLeft = in.channel[0];
  const float* inRight = in.channel[1];
  float* line = ring.block(c);
  for (int i = 0; i < points; ++i) {
    int end = (i + 1) * length;
    readPosition.toward(readPositionAt(end), length);
    feedbackGain.toward(gainAt(end), length);
    // Local copies stay in registers while the ring is written.
    LinearRamp position = readPosition, gain = feedbackGain;
    for (int j = i * length; j < end; ++j) {
      float p = position.next(), fb = gain.next();
      float left, right;
      ring.readPair(p, left, right);
      float mono = kMonoSum * (inLeft[j] + inRight[j]);
      float value;
      // In ping-pong mode the mono input enters the left line only, and each line is fed by the
      // other. With 1.0 on both inputs and a gain of 0.5, left gets 1.414, right 0.707 one delay
      // later, then left 0.354. The default case starts on the right instead.
      switch (routingMode) {
        case kStraight:
          value = c == 0 ? inLeft[j] + fb * left : inRight[j] + fb * right;
          break;
        case kCrossed:
          value = c == 0 ? inRight[j] + fb * right : inLeft[j] + fb * left;
          break;
        case kPingPong:
          value = c == 0 ? mono + fb * right : fb * left;
          break;
        default:
          value = c == 0 ? fb * right : mono + fb * left;
          break;
      }
      line[j] = value;
    }
    readPosition = position;
    feedbackGain = gain;
  }
}

// The filters shape the block just written, so every repeat passes them once more. Each
// channel runs the high-pass's sections and then the low-pass's as one cascade (a cascade
// hands each section's output on as it is, so the bits are those of one filter after the
// other), their recursions overlapping.
void Delay::filterFeedback() {
  BiquadChain* cascades[2] = {&feedbackLeft_, &feedbackRight_};
  // The cascades are put together anew each block, as either filter may have been switched on or
  // off. Both filters' sections together must fit into kMaxSections.
  for (BiquadChain* cascade : cascades) cascade->sectionCount = 0;
  for (Filter* filter : {&highPass, &lowPass}) {
    if (!(filter == &highPass ? highPassEnabled : lowPassEnabled)) continue;
    // The cutoff is a note number: 69 gives 440 Hz, 81 gives 880 Hz.
    filter->designFixed(440.0 * std::pow(2.0, (filter->cutoff - 69.0) / 12.0));
    for (int c = 0; c < 2; ++c) {
      const BiquadChain& chain = c == 0 ? filter->left : filter->right;
      BiquadChain& cascade = *cascades[c];
      // Copying whole sections brings along z1 and z2 as well as the coefficients, so the
      // recursion continues from the previous block.
      std::copy(chain.current, chain.current + chain.sectionCount, cascade.current + cascade.sectionCount);
      std::copy(chain.target, chain.target + chain.sectionCount, cascade.target + cascade.sectionCount);
      cascade.sectionCount += chain.sectionCount;
    }
  }
  BiquadChain::runPair(feedbackLeft_, feedbackRight_, ring.block(0), ring.block(0), ring.block(1), ring.block(1),
                       kBlock);
  // Start of the current filter's sections within the cascade. This loop must visit the filters in
  // the same order and with the same skips as the one above, or states would go back to the wrong
  // filter.
  int first = 0;
  for (Filter* filter : {&highPass, &lowPass}) {
    if (!(filter == &highPass ? highPassEnabled : lowPassEnabled)) continue;
    for (int c = 0; c < 2; ++c) {
      BiquadChain& chain = c == 0 ? filter->left : filter->right;
      // Copying back current alone is enough: the run has made the target coefficients current,
      // and the state sits beside them.
      std::copy(cascades[c]->current + first, cascades[c]->current + first + chain.sectionCount, chain.current);
    }
    first += filter->left.sectionCount;
  }
}

void Delay::writeOutput(const SignalBuffer& in, SignalBuffer& out, int c, int points, int length) {
  auto dryAt = [&](int t) { return decibelsToGain(dryLevel + parameterModulations[2].modulationAt(t)); };
  auto wetAt = [&](int t) { return decibelsToGain(wetLevel + parameterModulations[3].modulationAt(t)); };
  // Restarting the ramp makes the output read at the same positions as the feedback pass did.
  readPosition.restart(resetPending, readPositionAt(0));
  dryGain.restart(resetPending, dryAt(0));
  wetGain.restart(resetPending, wetAt(0));
  const float* x = in.channel[c];
  float* y = out.channel[c];
  for (int i = 0; i < points; ++i) {
    int end = (i + 1) * length;
    readPosition.toward(readPositionAt(end), length);
    dryGain.toward(dryAt(end), length);
    wetGain.toward(wetAt(end), length);
    LinearRamp position = readPosition, dry = dryGain, wet = wetGain;
    int j = i * length;
    // Four reads at once: the ring holds the whole block by now.
    for (; j + 4 <= end; j += 4) {
      const float p0 = position.next(), p1 = position.next(), p2 = position.next(), p3 = position.next();
      const RingBuffer::Lanes read = ring.readFour(c, RingBuffer::Lanes{p0, p1, p2, p3});
      for (int k = 0; k < 4; ++k) y[j + k] = wet.next() * read[k] + dry.next() * x[j + k];
    }
    // Takes the samples left over when the segment length is not a multiple of four.
    for (; j < end; ++j) {
      float p = position.next();
      y[j] = wet.next() * ring.read(c, p) + dry.next() * x[j];
    }
    readPosition = position;
    dryGain = dry;
    wetGain = wet;
  }
}

void Delay::process() {
  SignalBuffer* in = passedInput();
  if (!in) return;
  SignalBuffer* out = outputs[0];
  // The noise goes in ahead of the feedback pass, so it also reaches the ring and the recursive
  // filters, where decaying values could otherwise turn into slow denormals.
  in->addDenormalNoise();
  int points, length;
  modulationResolution(points, length);
  for (int c = 0; c < 2; ++c) writeFeedback(*in, c, points, length);
  if (highPassEnabled || lowPassEnabled) filterFeedback();
  for (int c = 0; c < 2; ++c) writeOutput(*in, *out, c, points, length);

  for (LinearRamp* ramp : {&readPosition, &feedbackGain, &dryGain, &wetGain}) ramp->endBlock();
  // The read position is a place in the ring, so its start for the next block moves back by what
  // the write position wrapped. The gains need no such shift.
  readPosition.blockStart -= static_cast<float>(ring.advance(kBlock));
  resetPending = false;
}
