#pragma once
// High-resolution performance counter and millisecond sleep.

#include <cstdint>

namespace platform {

uint64_t performanceCounter();
// Counts per second of performanceCounter.
uint64_t performanceFrequency();
void sleepMilliseconds(unsigned int milliseconds);

}  // namespace platform
