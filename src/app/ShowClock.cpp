/*
 * Measures show time as the counter's distance from a start count, divided by its frequency.
 */
#include "app/ShowClock.h"

#include "platform/Timer.h"

ShowClock gShowClock;

void ShowClock::resetAt(uint64_t count, uint64_t countsPerSecond, float t) {
  frequency = static_cast<double>(countsPerSecond);
  // Moves the start back by t: at 1000 counts per second, count 5000 and t = 2 give start 3000.
  start = count - static_cast<uint64_t>(static_cast<int64_t>(frequency * t));
}

float ShowClock::secondsAt(uint64_t count) const {
  // If t reaches back past counter zero, start wraps around; the unsigned difference wraps back.
  const int64_t elapsed = static_cast<int64_t>(count - start);
  return static_cast<float>(static_cast<double>(elapsed) / frequency);
}

void ShowClock::reset(float t) { resetAt(platform::performanceCounter(), platform::performanceFrequency(), t); }

float ShowClock::seconds() const { return secondsAt(platform::performanceCounter()); }
