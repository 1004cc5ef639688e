/*
 * Computes an envelope's level directly from the time since note-on, so any moment can be read
 * without stepping through the ones before it. trigger() must come first: it copies the settings
 * and derives the segment ends, rates and inverses that the formulas use. startRelease() later
 * adds the release, fitted to the sustain level it starts from. segmentAt() then picks the segment
 * and valueAt() evaluates its formula, while advance() and next() move nothing but the time.
 */
#include "synth/EnvelopeCurve.h"

#include <algorithm>
#include <cmath>

#include "synth/Conversions.h"

namespace {

constexpr float kShortest = 0.0001f;  // seconds; shorter segments keep their old rates

// At half time the curve passes through bend * 0.998 + 0.001, so a bend of 0.5 gives k = -1, a
// straight line. The margins keep the divisor off zero for bends 0 ... 1.
float rationalShape(float bend) { return 1.0f - 1.0f / (bend * 0.998f + 0.001f); }

// a clamped to 0 ... 1 through the rational bend k.
float rationalCurve(float k, float a) {
  a = clampValue(a, 0.0f, 1.0f);
  return a / (a + (a - 1.0f) * k);
}

}  // namespace

void EnvelopeSettings::set(int index, float value) {
  switch (index) {
    case kCurveMode: curveMode = saturatingInt(value); break;
    case kReleaseMode: releaseMode = saturatingInt(value); break;
    case kHoldMode: holdMode = saturatingInt(value); break;
    case kDelayMode: delayMode = saturatingInt(value); break;
    case kAttackTime: attackTime = value; break;
    case kDecayTime: decayTime = value; break;
    case kSustainLevel: sustainLevel = value; break;
    case kReleaseTime: releaseTime = value; break;
    case kSustainSlope: sustainSlope = value; break;
    case kHoldTime: holdTime = value; break;
    case kAttackCurve: attackCurve = value; break;
    case kDecayCurve: decayCurve = value; break;
    case kReleaseCurve: releaseCurve = value; break;
    case kDelayTime: delayTime = value; break;
    case kReleaseDelay: releaseDelay = value; break;
    default: break;
  }
}

float EnvelopeCurve::exponentialCoefficient(float bend) const {
  float mapped = bend / (bend + (bend - 1.0f) * k0);
  // Stays within 0.001 ... 0.999 for bends 0 ... 1, which keeps both log(1 - e) and 1 / e finite.
  return mapped * 0.998f + 0.001f;
}

void EnvelopeCurve::trigger(const EnvelopeSettings& parameters) {
  settings = parameters;
  EnvelopeSettings& p = settings;
  time = 0.0f;
  active = true;
  released = false;
  eA = exponentialCoefficient(p.attackCurve);
  eD = exponentialCoefficient(p.decayCurve);
  eR = exponentialCoefficient(p.releaseCurve);
  if (p.holdMode == 1) p.sustainSlope = 0.0f;
  if (p.delayMode == 1) p.delayTime = p.releaseDelay = 0.0f;

  delayEnd = p.delayTime;
  attackEnd = delayEnd + p.attackTime;
  holdEnd = attackEnd + (p.holdMode == 0 ? p.holdTime : 0.0f);
  decayEnd = holdEnd + p.decayTime;
  if (p.attackTime > kShortest) {
    // With this rate exp() has fallen to 1 - eA at attackTime, so the attack ends at eA *
    // inverseEA = 1.
    attackRate = std::log(1.0f - eA) / p.attackTime;
    inverseAttackTime = 1.0f / p.attackTime;
  }
  if (p.decayTime > kShortest) {
    decayRate = std::log(1.0f - eD) / p.decayTime;
    inverseDecayTime = 1.0f / p.decayTime;
  }
  // Six decibels count as one doubling: a slope of -6 halves the level every second.
  slopeRate = p.sustainSlope / 6.0f;
  inverseEA = 1.0f / eA;
  inverseED = 1.0f / eD;
  // The offset makes the sloped sustain equal sustainLevel at decayEnd. The limit of 0.01 must
  // match the one in sustainValueAt(), which reads the offset only above it.
  if (std::fabs(p.sustainSlope) > 0.01f)
    slopeOffset = 6.0f * std::log(p.sustainLevel) / (std::log(2.0f) * p.sustainSlope);
  kA = rationalShape(p.attackCurve);
  kD = rationalShape(p.decayCurve);
}

void EnvelopeCurve::startRelease() {
  const EnvelopeSettings& p = settings;
  released = true;
  // A note released early still finishes its decay: at 0.1 s, with decayEnd at 0.5 s and no
  // release delay, the release starts at 0.5 s.
  releaseStart = std::max(time, decayEnd) + p.releaseDelay;
  releaseEnd = releaseStart + p.releaseTime;
  inverseER = 1.0f / eR;
  const float s = sustainValueAt(releaseStart);
  if (p.releaseTime > kShortest) {
    float u = std::log(1.0f - eR) / p.releaseTime;
    releaseRate = u;
    inverseReleaseTime = 1.0f / p.releaseTime;
    // Each offset enters its release shape at the point where the level is s, so the release joins
    // the sustain without a jump.
    releaseOffsets[2] = std::log((s + inverseER - 1.0f) * eR) / u;
    releaseOffsets[0] = std::log(s) / u;
  }
  float r = p.releaseCurve * 0.998f + 0.001f;
  kR = 1.0f - 1.0f / r;
  // For s = 0.25 and r = 0.5 (straight) this is 0.75 of releaseTime, so the level reaches 0 after
  // the remaining quarter.
  releaseOffsets[1] = -((1.0f - s - r + r * s) * p.releaseTime) / (r + s - 2.0f * r * s - 1.0f);
}

int EnvelopeCurve::segmentAt(float t) const {
  if (t < delayEnd) return kDelay;
  if (t < attackEnd) return kAttack;
  if (t < holdEnd) return kHold;
  if (t < decayEnd) return kDecay;
  if (!released || t < releaseStart) return kSustain;
  if (settings.releaseMode == 0) return kRelease;
  if (settings.releaseMode == 1 && t < releaseEnd) return kRelease;
  return kFinished;
}

float EnvelopeCurve::sustainValueAt(float t) const {
  if (std::fabs(settings.sustainSlope) > 0.01f) return std::pow(2.0f, (t - decayEnd + slopeOffset) * slopeRate);
  return settings.sustainLevel;
}

float EnvelopeCurve::valueAt(float t) const {
  const EnvelopeSettings& p = settings;
  const bool rational = p.curveMode != 0;
  switch (segmentAt(t)) {
    case kAttack: {
      float a = t - delayEnd;
      if (rational) return rationalCurve(kA, a * inverseAttackTime);
      return (1.0f - std::exp(a * attackRate)) * inverseEA;
    }
    case kHold:
      return 1.0f;
    case kDecay: {
      float d = t - holdEnd;
      if (rational) return 1.0f - (1.0f - p.sustainLevel) * rationalCurve(kD, d * inverseDecayTime);
      return 1.0f - (1.0f - std::exp(d * decayRate)) * (1.0f - p.sustainLevel) * inverseED;
    }
    case kSustain:
      return sustainValueAt(t);
    case kRelease: {
      float r = t - releaseStart;
      if (p.releaseMode == 0) return std::exp((r + releaseOffsets[0]) * releaseRate);
      if (rational) return 1.0f - rationalCurve(kR, (r + releaseOffsets[1]) * inverseReleaseTime);
      float v = 1.0f - (1.0f - std::exp((r + releaseOffsets[2]) * releaseRate)) * inverseER;
      // The offset lets the curve cross 0 before releaseEnd when s is below 1; the level then
      // stays at 0.
      return v < 0.0f ? 0.0f : v;
    }
    default:  // start delay, finished
      return 0.0f;
  }
}

float EnvelopeCurve::next(int n) {
  float value = valueAt(time);
  advance(n);
  return value;
}

void EnvelopeCurve::advance(int n) { time += static_cast<float>(n) / sampleRate; }

float EnvelopeCurve::peek(int n) const { return valueAt(time + static_cast<float>(n) / sampleRate); }
