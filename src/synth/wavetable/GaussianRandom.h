#pragma once
// A normally distributed value from two steps of the shared noise generator.

#include <cstdint>

// cos(2 pi u2) sqrt(-2 ln u1), u1 and u2 being two noiseRandom steps of `state`; every
// intermediate is rounded to float.
float gaussianRandom(uint32_t& state);
