/*
 * Draws pseudo-random numbers from a state the caller holds and turns them into smooth
 * one-dimensional noise. buildNoiseTables must run before the noise functions: until then each
 * hash is 0, so all lattice points share one gradient.
 */
#include "base/Noise.h"

#include <bit>
#include <cmath>
#include <utility>

int32_t noisePermutation[256];
int32_t noiseHash[65536];

namespace {

bool tablesBuilt = false;

// Contribution of one lattice corner with gradient hash h at offset t.
float cornerContribution(int32_t h, float t) {
  // The low three bits give a size of 1 to 8 and bit 3 the sign: h = 10 gives 3, then -3.
  int g = 1 + (h & 7);
  if (h & 8) g = -g;
  float t2 = t * t;
  float s = 1.0f - t2;
  float s2 = s * s;
  // The weight (1 - t²)⁴ reaches 0 at a distance of 1, so a corner fades out smoothly before the
  // next cell begins.
  float w = s2 * s2;
  return w * static_cast<float>(g) * t;
}

}  // namespace

float noiseRandomSigned(uint32_t& state) {
  state = state * 1234567u + 890123u;
  float f = std::bit_cast<float>((state & 0x7FFFFFu) | 0x40000000u);
  return f - 3.0f;
}

float noiseRandom(uint32_t& state) { return noiseRandomSigned(state) * 0.5f + 0.5f; }

uint32_t noiseSeed(int n) { return 396013555u - static_cast<uint32_t>(n) * 1232114473u; }

void buildNoiseTables() {
  if (tablesBuilt) return;
  tablesBuilt = true;
  for (int i = 0; i < 256; ++i) noisePermutation[i] = i;
  uint32_t s = 0x579B913Eu;
  for (int i = 0; i < 255; ++i) {
    float u = noiseRandom(s);
    float scaled = u * static_cast<float>(256 - i);
    // u stays below 1, so j is at most 255 - i and the swap stays inside the table: at i = 254, j
    // is 0 or 1.
    int j = static_cast<int>(scaled);
    std::swap(noisePermutation[i], noisePermutation[i + j]);
  }
  for (int d = 0; d < 256; ++d)
    for (int i = 0; i < 256; ++i) noiseHash[d * 256 + i] = noisePermutation[(noisePermutation[i] + d) & 255];
}

float simplexNoise1(double x) {
  // Past the int range only the lattice index modulo 65536 matters (NaN reads as 0).
  if (!(std::fabs(x) < 2147483647.0)) x = std::isnan(x) ? 0.0 : std::fmod(x, 65536.0);
  int i = static_cast<int>(std::floor(x));
  float t0 = static_cast<float>(x - i);
  float t1 = t0 - 1.0f;
  uint32_t k0 = static_cast<uint32_t>(i) & 0xFFFFu;
  // Unsigned arithmetic makes the lattice wrap without overflow: i = -1 gives k0 = 65535 and k1 =
  // 0.
  uint32_t k1 = (static_cast<uint32_t>(i) + 1u) & 0xFFFFu;
  float c0 = cornerContribution(noiseHash[k0] & 15, t0);
  float c1 = cornerContribution(noiseHash[k1] & 15, t1);
  return 0.25f * (c0 + c1);
}

float fractalNoise1(int octaves, uint32_t& state, float frequency, float lacunarity, float gain, double x) {
  float sum = 0.0f;
  float amplitude = 1.0f;
  for (int o = 0; o < octaves; ++o) {
    float u = noiseRandom(state);
    float n = simplexNoise1(static_cast<double>(u * 65536.0f) + static_cast<double>(frequency) * x);
    sum = sum + amplitude * n;
    amplitude = amplitude * gain;
    frequency = frequency * lacunarity;
  }
  return sum;
}
