#pragma once
// The floating-point rounding mode for one scope: the show's start-up truncates, while some
// conversions (frame times, sound positions) and the worker threads round to nearest.

#include <cfenv>

// Sets the mode for its lifetime and puts the previous one back when it ends.
class ScopedRounding {
 public:
  explicit ScopedRounding(int mode) : previous_(std::fegetround()) { std::fesetround(mode); }
  ~ScopedRounding() { std::fesetround(previous_); }
  ScopedRounding(const ScopedRounding&) = delete;
  ScopedRounding& operator=(const ScopedRounding&) = delete;

 private:
  int previous_;
};
