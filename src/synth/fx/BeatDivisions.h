#pragma once
// The tempo divisions of tempo-synced modulators and delays: cycles per four beats
// for division indices 1 to 19; index 0 means a free rate or time is used instead.

#include <cmath>
#include <numbers>

#include "synth/Conversions.h"

struct BeatDivisions {
  static constexpr int kLast = 19;
  static constexpr float kValues[kLast + 1] = {
      0.0f, 64.0f, 32.0f, 16.0f, 8.0f, 4.0f, 2.0f, 1.0f, 0.5f, 0.25f,
      3.0f, 1.5f, 1.333333f, 6.0f, 2.666667f, 0.125f, 0.0625f, 0.03125f, 0.3333333f, 0.1666667f,
  };

  // A division parameter: truncated toward zero; outside 0 ... 19 the nearest index.
  static int index(float parameter) { return settingIndex(parameter, 0, kLast); }
  // Cycles per four beats of a division index in 1 ... 19.
  static float value(int index) { return kValues[index]; }
  // Cycles per second: the division's at the given tempo, or the free rate for index 0.
  static float rate(int index, float freeRate, float beatsPerSecond) {
    return index != 0 ? kValues[index] * beatsPerSecond * 0.25f : freeRate;
  }
  // Phase in radians, in [0, 2 pi), of an instrument-level modulator locked to the
  // song position (in beats) instead of running freely.
  static float songPhase(int index, float freeRate, float songBeat, float beatsPerSecond) {
    constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
    float cycles = index != 0 ? kValues[index] * 0.25f * songBeat : freeRate * songBeat / beatsPerSecond;
    return std::fmod(kTwoPi * cycles, kTwoPi);
  }
};
