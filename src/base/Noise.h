#pragma once
// Noise primitives shared by scalar nodes, noise textures, spawn, chorus and the
// wavetable designer: one linear congruential generator, a permutation with its
// 16-bit hash table, and 1-D simplex noise with a fractal sum.

#include <cstdint>

extern int32_t noisePermutation[256];
// Entry d * 256 + i = noisePermutation[(noisePermutation[i] + d) mod 256].
extern int32_t noiseHash[65536];

// Builds both tables on the first call; later calls do nothing.
void buildNoiseTables();

// One generator step (state = state * 1234567 + 890123), read as a float in [-1, 1): the
// float with bits (state AND 0x7FFFFF) OR 0x40000000, which lies in [2, 4), minus 3.
float noiseRandomSigned(uint32_t& state);
// The same step read as a float in [0, 1): the signed draw · 0.5 + 0.5.
float noiseRandom(uint32_t& state);

// Generator state for seed n.
uint32_t noiseSeed(int n);

// 1-D simplex gradient noise; 0 at every integer, lattice index wraps every 65536.
float simplexNoise1(double x);

// Sum of `octaves` simplex octaves, each at a random offset drawn from `state`.
float fractalNoise1(int octaves, uint32_t& state, float frequency, float lacunarity, float gain, double x);
