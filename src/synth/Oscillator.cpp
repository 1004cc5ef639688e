/*
 * Renders a voice oscillator one 256-sample block at a time into channel 0 of output 0, then
 * copies it to channel 1. Pitch and modulation are read at segment edges and ramped in between.
 * Sawtooth and pulse are first written as plain jumps, while each edge queues a step event; the
 * queued corrections are added once the whole block is written. Phase, noise state and unfinished
 * events carry over to the next block, so blocks must be processed in order.
 */
#include "synth/Oscillator.h"

#include <cmath>
#include <cstring>

#include "base/Noise.h"
#include "synth/Conversions.h"
#include "synth/MinBlepTable.h"
#include "synth/SignalBuffer.h"
#include "synth/Voice.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr int kBlock = 256;

}  // namespace

float pitchFrequency(const Node& oscillator, int t, int32_t coarse, float fine) {
  float pitch = oscillator.parameterModulations[0].modulationAt(t) + oscillator.voice->pitchSignal.sampleAt(t) +
                static_cast<float>(coarse) + fine;
  // Twelve semitones double the frequency: pitch 69 gives 440 Hz, 81 gives 880 Hz.
  return 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f);
}

float fastSine(float x) {
  if (x < -kPi) x += kTwoPi;
  if (x > kPi) x -= kTwoPi;
  // A parabola through 0, ±1 at ±π/2 and 0 at ±π. The next line bends it towards the sine: at π/4
  // it gives 0.75, corrected to about 0.708 against the true 0.707.
  float y = 1.27323954f * x - 0.405284735f * x * std::fabs(x);
  return y + 0.225f * (y * std::fabs(y) - y);
}

float noiseColorCoefficient(float gain) {
  float a = 2.0f * std::pow(2.0f, -1.0f / gain);
  return 2.0f * a / (a + 1.0f);
}

PinkNoise::PinkNoise(int seed) : state(noiseSeed(seed)) {
  sum = 0.0f;
  for (float& row : rows) {
    row = noiseRandomSigned(state) / 6.0f;
    sum += row;
  }
  last = sum;
  // At 0 dB the coefficient is 1, so the one-pole filter in next() lets the sum through unchanged.
  coefficient = noiseColorCoefficient(decibelsToGain(clampValue(0.0f, -30.0f, 0.0f)));
}

float PinkNoise::next() {
  state = state * 1234567u + 890123u;
  uint32_t r = (state >> 12) & 63u;
  // Of the 64 values of r, 33 pick row 0, then 16, 8, 4, 2 and 1 pick rows 1 to 5. One row changes
  // per sample, and the sum is adjusted by the difference instead of being added up again.
  int row = r < 33 ? 0 : r < 49 ? 1 : r < 57 ? 2 : r < 61 ? 3 : r < 63 ? 4 : 5;
  float value = noiseRandomSigned(state) / 6.0f;
  sum += value - rows[row];
  rows[row] = value;
  last = last + (sum - last) * coefficient;
  return last;
}

Oscillator::Oscillator(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode)
    : Node(instrument, voice, nodeIndex, section, typeCode, 0, 1, 4) {
  // Each pointer starts on its own event. Later code only swaps pointers, so no event is lost or
  // listed twice.
  for (int k = 0; k < kStepCount; ++k) activeSteps[k] = &steps[k];
}

// Values are stored unclamped; pulse width and noise colour are limited where they are used, after
// modulation is added. Unknown indices are ignored.
void Oscillator::setParameter(int index, float value) {
  switch (index) {
    case kWaveform: waveform = saturatingInt(value); break;
    case kCoarse: coarse = roundHalfAway(value); break;
    case kFine: fine = value; break;
    case kPulseWidth: pulseWidth = value; break;
    case kNoiseType: noiseType = saturatingInt(value); break;
    case kNoiseColor: noiseColor = value; break;
    case kPhaseNoise: phaseNoise = value; break;
    default: break;
  }
}

// Step events still pending are kept, so an earlier edge's correction runs out over the new note.
// The noise generators are not restarted either.
void Oscillator::noteOn(int /*note*/, int /*velocity*/) {
  pulseHigh = false;
  phase = 0.0f;
  noiseState = 0.0f;
}

bool Oscillator::isSounding(bool query) {
  soundingMemo = query;
  return query;
}

// Radians per sample at sample t of the block.
float Oscillator::phaseIncrement(int t) const { return kTwoPi * pitchFrequency(*this, t, coarse, fine) / sampleRate; }

// The clamp holds the gain to 0.1 ... 1, so the coefficient stays above zero and process() can
// divide by its root.
float Oscillator::noiseCoefficient(int t) const {
  float db = clampValue(parameterModulations[2].modulationAt(t) + noiseColor, -20.0f, 0.0f);
  return noiseColorCoefficient(decibelsToGain(db));
}

void Oscillator::addStep(int position, float fraction, float before, float after) {
  // An event starting past the end of the table (a fraction of 32 samples or more, as
  // when a pulse-width change moves the edge far behind the phase) adds nothing.
  float index = std::floor(MinBlepTable::kSubSteps * fraction);
  // Written as a negated range test so that NaN, which a zero phase increment can produce, is
  // rejected too, before the cast to an integer. With all events in use the edge stays
  // uncorrected.
  if (!(index >= 0.0f && index < MinBlepTable::kLength) || activeStepCount == kStepCount) return;
  StepEvent* event = activeSteps[activeStepCount++];
  // `fraction` is the time since the edge in samples: 0.25 starts at entry 16, and the following
  // samples read 80, 144 and so on.
  event->index = static_cast<int32_t>(index);
  event->position = position;
  event->before = before;
  event->after = after;
  event->jump = before - after;
  event->active = true;
}

void Oscillator::applySteps(float* samples) {
  for (int k = 0; k < activeStepCount; ++k) {
    StepEvent* event = activeSteps[k];
    while (event->position < kBlock && event->active) {
      samples[event->position] += gMinBlep.residual[event->index] * event->jump;
      event->index += MinBlepTable::kSubSteps;
      event->position += 1;
      event->active = event->index < MinBlepTable::kLength;
    }
  }
  // Events that ran into the block's end resume at sample 0 of the next block with their table
  // index kept. Finished ones are swapped behind the active range, and k steps back so that the
  // event swapped in is examined as well.
  for (int k = 0; k < activeStepCount; ++k) {
    activeSteps[k]->position = 0;
    if (!activeSteps[k]->active) {
      --activeStepCount;
      std::swap(activeSteps[k], activeSteps[activeStepCount]);
      --k;
    }
  }
}

void Oscillator::process() {
  if (!inUse) return;
  SignalBuffer* out = outputs[0];
  float* samples = out->channel[0];
  int points, step;
  modulationResolution(points, step);
  float w = phaseIncrement(0);
  // Read once per block, so the width is constant within it. A width of 0.5 without modulation
  // puts the threshold at π.
  float threshold = kTwoPi * clampValue(0.5f * parameterModulations[1].modulationAt(0) + pulseWidth, 0.02f, 0.98f);

  // The states in locals while the samples are written (a store of a sample could otherwise
  // reach any float of this node, and the recursions would go through memory).
  float phase = this->phase, noiseState = this->noiseState;
  bool pulseHigh = this->pulseHigh;
  uint32_t whiteSeed = this->whiteSeed;
  for (int s = 0; s < points; ++s) {
    const int begin = s * step, end = begin + step;
    // The ramp starts from the w reached so far, not from a fresh reading, so rounding in one
    // segment is absorbed by the next.
    const float dw = (phaseIncrement(end) - w) / static_cast<float>(step);
    switch (waveform) {
      case 0:
        for (int i = begin; i < end; ++i) {
          if (phase > kTwoPi) {
            phase -= kTwoPi;
            // After the wrap, phase is the distance past the edge. With w = 0.1 and 0.04 left
            // over, the edge lay 0.4 samples back, which is table entry 25.
            addStep(i, phase / w, 1.0f, -1.0f);
          }
          samples[i] = phase / kPi - 1.0f;
          phase += w;
          w += dw;
        }
        break;
      case 1:
        for (int i = begin; i < end; ++i) {
          // Tested before the wrap because one large increment can pass both the threshold and 2π;
          // the rise and the fall are then both queued. pulseHigh allows one rise per cycle.
          if (!pulseHigh && threshold < phase) {
            addStep(i, (phase - threshold) / w, -1.0f, 1.0f);
            pulseHigh = true;
          }
          if (phase > kTwoPi) {
            phase -= kTwoPi;
            addStep(i, phase / w, 1.0f, -1.0f);
            pulseHigh = false;
          }
          samples[i] = pulseHigh ? 1.0f : -1.0f;
          phase += w;
          w += dw;
        }
        break;
      case 2: {
        float c = noiseCoefficient(begin);
        const float dc = (noiseCoefficient(end) - c) / static_cast<float>(step);
        if (rampStandsStill(c, dc)) {
          // A fixed colour: the coefficient and its root are the same every sample.
          const float root = std::sqrt(c);
          for (int i = begin; i < end; ++i) {
            float r = noiseType == 1 ? pinkNoise.next() : noiseRandomSigned(whiteSeed);
            noiseState = noiseState + c * (r - noiseState);
            // Dividing by the root makes up for the level the filter takes away: for white noise
            // the RMS stays between about 0.71 and 1 times the input's, however low the
            // coefficient.
            samples[i] = noiseState / root;
          }
          break;
        }
        for (int i = begin; i < end; ++i) {
          float r = noiseType == 1 ? pinkNoise.next() : noiseRandomSigned(whiteSeed);
          noiseState = noiseState + c * (r - noiseState);
          samples[i] = noiseState / std::sqrt(c);
          c += dc;
        }
        break;
      }
      case 3: {
        float a = parameterModulations[3].modulationAt(begin) + phaseNoise;
        const float da = (parameterModulations[3].modulationAt(end) + phaseNoise - a) / static_cast<float>(step);
        if (rampStandsStill(w, dw) && rampStandsStill(a, da)) {
          // A held pitch and phase noise: the noise's scale a * sqrt(w) is the same every sample.
          const float scale = a * std::sqrt(w);
          for (int i = begin; i < end; ++i) {
            samples[i] = fastSine(phase);
            phase += w + scale * noiseRandomSigned(whiteSeed);
            if (phase > kTwoPi) {
              phase -= kTwoPi;
            } else if (phase < 0.0f) {
              phase += kTwoPi;
            }
          }
          break;
        }
        for (int i = begin; i < end; ++i) {
          samples[i] = fastSine(phase);
          // Scaling by sqrt(w) makes the random drift per cycle independent of pitch, since a
          // higher note has fewer samples per cycle. The product is formed in the same order as in
          // the held case above.
          phase += w + a * std::sqrt(w) * noiseRandomSigned(whiteSeed);
          // Strong phase noise steps backwards too; either way the fast sine needs 0 ... 2π.
          if (phase > kTwoPi) {
            phase -= kTwoPi;
          } else if (phase < 0.0f) {
            phase += kTwoPi;
          }
          w += dw;
          a += da;
        }
        break;
      }
      default:  // the channel keeps what it holds
        break;
    }
  }
  this->phase = phase;
  this->noiseState = noiseState;
  this->pulseHigh = pulseHigh;
  this->whiteSeed = whiteSeed;

  // Must follow the loop, because corrections reach samples after their edge and the waveform's
  // assignments would overwrite them. It runs for every waveform, so events left from a sawtooth
  // or pulse still finish after a switch.
  applySteps(samples);
  std::memcpy(out->channel[1], samples, sizeof(float) * kBlock);
}
