#pragma once
// Small conversions every synthesizer node uses: decibels, logarithms, powers of
// two, clamping and rounding.

#include <cmath>
#include <cstdint>

#include "base/SaturatingInt.h"

// 10^(x/20), computed in double and rounded once to single precision.
inline float decibelsToGain(float x) { return static_cast<float>(std::pow(10.0, static_cast<double>(x) / 20.0)); }

inline float gainToDecibels(float x) { return 20.0f * std::log10(x); }

inline float logBase2(float x) { return std::log(x) / std::log(2.0f); }

// Smallest power of two >= n, for n >= 1.
inline uint32_t nextPowerOfTwo(uint32_t n) {
  n -= 1;
  n |= n >> 1;
  n |= n >> 2;
  n |= n >> 4;
  n |= n >> 8;
  n |= n >> 16;
  return n + 1;
}

// lo when x < lo, hi when x > hi, else x (also when lo > hi, unlike std::clamp).
template <typename T>
inline T clampValue(T x, T lo, T hi) {
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

// Nearest integer, halves away from zero; independent of the rounding mode. Saturates
// past the int range, NaN gives 0.
inline int32_t roundHalfAway(float x) {
  if (!(std::fabs(x) < 2147483520.0f)) return saturatingInt(x);  // the largest float below 2^31
  int32_t n = static_cast<int32_t>(x);
  if (x >= 0.0f) return x - static_cast<float>(n) >= 0.5f ? n + 1 : n;
  return static_cast<float>(n) - x >= 0.5f ? n - 1 : n;
}

// An integer setting from a parameter value: truncated toward zero, within lo ... hi (NaN
// gives the value nearest 0).
inline int32_t settingIndex(float x, int32_t lo, int32_t hi) { return clampValue(saturatingInt(x), lo, hi); }

// x within lo ... hi; NaN gives lo.
inline float clampNumber(float x, float lo, float hi) { return x >= lo ? (x <= hi ? x : hi) : lo; }
