/*
 * Box-Muller transform that keeps only the cosine value of the pair, so nothing is stored between
 * calls except the caller's state.
 */
#include "synth/wavetable/GaussianRandom.h"

#include <cmath>
#include <numbers>

#include "base/Noise.h"

float gaussianRandom(uint32_t& state) {
  float u1 = noiseRandom(state);
  float u2 = noiseRandom(state);
  float logU1 = std::log(u1);
  float product = -2.0f * logU1;
  float root = std::sqrt(product);
  float angle = static_cast<float>(static_cast<double>(u2 + u2) * std::numbers::pi);
  float cosine = std::cos(angle);
  return cosine * root;
}
