#pragma once
// The playback clock: seconds since a reset, from the high-resolution performance counter.

#include <cstdint>

class ShowClock {
 public:
  // Makes the clock read t seconds now.
  void reset(float t);
  float seconds() const;

  // The same, at a given counter value and frequency.
  void resetAt(uint64_t count, uint64_t countsPerSecond, float t);
  float secondsAt(uint64_t count) const;

  uint64_t start = 0;
  double frequency = 1.0;
};

extern ShowClock gShowClock;
