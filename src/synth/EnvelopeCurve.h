#pragma once
// The seven-segment curve (start delay, attack, hold, decay, sustain, release,
// finished) that both envelope nodes follow, with exponential or rational bends.

#include <bit>
#include <cstdint>

// The fifteen envelope parameters, in the order of their numbers (from 1).
struct EnvelopeSettings {
  // Parameter slots of both envelope nodes, in the order the song writes them.
  enum Param : int {
    kCurveMode = 1, kReleaseMode, kHoldMode, kDelayMode, kAttackTime, kDecayTime, kSustainLevel, kReleaseTime,
    kSustainSlope, kHoldTime, kAttackCurve, kDecayCurve, kReleaseCurve, kDelayTime, kReleaseDelay
  };
  int32_t curveMode = 0;    // 0 exponential, else rational
  int32_t releaseMode = 0;  // 0 endless exponential, 1 timed to zero, else silent at release
  int32_t holdMode = 0;     // 0 hold and slope used, 1 both ignored, else hold ignored
  int32_t delayMode = 0;    // 1: no start or release delay
  float attackTime = 0.0f;
  float decayTime = 0.0f;
  float sustainLevel = 0.0f;  // linear
  float releaseTime = 0.0f;
  float sustainSlope = 0.0f;  // decibels per second
  float holdTime = 0.0f;
  float attackCurve = 0.0f;
  float decayCurve = 0.0f;
  float releaseCurve = 0.0f;
  float delayTime = 0.0f;
  float releaseDelay = 0.0f;

  // Stores parameter `index` (1-15) as given; 1-4 truncate. Other indices are ignored.
  void set(int index, float value);
};

class EnvelopeCurve {
 public:
  enum Segment { kDelay, kAttack, kHold, kDecay, kSustain, kRelease, kFinished };

  // Starts a note with a copy of the settings.
  void trigger(const EnvelopeSettings& parameters);
  void startRelease();
  int segmentAt(float t) const;
  float valueAt(float t) const;
  // The value now, then the curve moves on by n samples.
  float next(int n);
  // The curve moves on by n samples, as next(n) does, without its value.
  void advance(int n);
  // The value n samples from now.
  float peek(int n) const;
  void setSampleRate(float rate) { sampleRate = rate; }

  EnvelopeSettings settings;
  float k0 = std::bit_cast<float>(0xBD9A2689u);  // -0.0752688: the bend mapping sends 0.5 to 0.93
  float eA = 0.0f, eD = 0.0f, eR = 0.0f;
  float delayEnd = 0.0f, attackEnd = 0.0f, holdEnd = 0.0f, decayEnd = 0.0f;
  float releaseStart = 0.0f, releaseEnd = 0.0f;
  float attackRate = 0.0f, decayRate = 0.0f, releaseRate = 0.0f;
  float inverseEA = 0.0f, inverseED = 0.0f, inverseER = 0.0f;
  float inverseAttackTime = 0.0f, inverseDecayTime = 0.0f, inverseReleaseTime = 0.0f;
  float slopeRate = 0.0f;
  float slopeOffset = 0.0f;
  float releaseOffsets[3] = {};  // endless, rational timed, exponential timed
  float kA = -1.0f, kD = -1.0f, kR = -1.0f;
  float time = 0.0f;
  bool released = false;
  bool active = false;
  float sampleRate = 44100.0f;

 private:
  float exponentialCoefficient(float bend) const;
  float sustainValueAt(float t) const;
};
