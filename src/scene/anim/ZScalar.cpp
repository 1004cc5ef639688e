/*
 * Computes one number per node. evaluate runs the inputs in order, then a switch on functionKind
 * combines their scalars with the node's parameters and stores the result in the output record.
 * When the input count differs from inputsOf, the output is 0 and no input runs. The two noise
 * kinds reseed generatorState at each evaluation instead of continuing from the last one.
 */
#include "scene/anim/ZScalar.h"

#include <cmath>

#include "base/Noise.h"
#include "scene/SceneClock.h"

namespace {

// Transcendental functions run in double on the float inputs.
float sinOf(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float cosOf(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float expOf(float a) { return static_cast<float>(std::exp(static_cast<double>(a))); }
float logOf(float a) { return static_cast<float>(std::log(static_cast<double>(a))); }
float powOf(float a, float b) { return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b))); }
// The result takes the sign of a: -1.5 by 1 gives -0.5, not 0.5.
float remainderOf(float a, float b) { return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(b))); }

// Computes 6a^5 - 15a^4 + 10a^3, which is flat at both ends; 0.5 gives 0.1875 - 0.9375 + 1.25 =
// 0.5. Input outside 0 to 1 is held at the ends.
float smoothStep(float a) {
  if (a < 0.0f) return 0.0f;
  if (a > 1.0f) return 1.0f;
  float s = a * a;
  float q = s * s;
  return a * (q * 6.0f) - q * 15.0f + a * (s * 10.0f);
}

}  // namespace

void ZScalar::evaluate() {
  if (inputCount != inputsOf(functionKind)) {
    out.scalar = 0.0f;
    return;
  }
  float a[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < inputCount; ++i) {
    inputs[i]->evaluate();
    a[i] = inputs[i]->out.scalar;
  }
  float a0 = a[0], a1 = a[1], a2 = a[2];
  float r = 0.0f;
  switch (functionKind) {
    case 0: r = paramFloat(this, 0); break;
    case 1: r = gSceneClock->showTime(); break;
    case 2: r = sinOf(a0); break;
    case 3: r = cosOf(a0); break;
    case 4: r = expOf(a0); break;
    case 5: r = logOf(a0); break;
    case 6: r = powOf(a0, a1); break;
    case 7: r = powOf(a0, paramFloat(this, 0)); break;
    case 8: r = -a0; break;
    case 9: r = a0 + a1; break;
    case 10: r = a0 - a1; break;
    case 11: r = a0 * a1; break;
    case 12: r = a0 / a1; break;
    case 13: r = remainderOf(a0, a1); break;
    case 14: r = a0 + paramFloat(this, 0); break;
    case 15: r = a0 - paramFloat(this, 0); break;
    case 16: r = a0 * paramFloat(this, 0); break;
    case 17: r = a0 / paramFloat(this, 0); break;
    case 18: r = remainderOf(a0, paramFloat(this, 0)); break;
    // Minimum, with the maximum in the next case; when either value is NaN the comparison fails
    // and a1 is the result.
    case 19: r = (a1 > a0) ? a0 : a1; break;
    case 20: r = (a1 < a0) ? a0 : a1; break;
    case 21: {
      float c = paramFloat(this, 0);
      r = (c > a0) ? a0 : c;
      break;
    }
    case 22: {
      float c = paramFloat(this, 0);
      r = (c < a0) ? a0 : c;
      break;
    }
    // Clamps a0 between a1 and a2. The upper bound is applied first, so the lower one wins when
    // they cross: 5 with low 4 and high 2 gives 4.
    case 23: {
      float t = (a2 > a0) ? a0 : a2;
      r = (a1 < t) ? t : a1;
      break;
    }
    case 24: {
      float lo = paramFloat(this, 0), hi = paramFloat(this, 1);
      float t = (hi > a0) ? a0 : hi;
      r = (lo < t) ? t : lo;
      break;
    }
    case 25: {
      int seed = paramInt(this, 0);
      float frequency = paramFloat(this, 1);
      generatorState = noiseSeed(seed);
      // Drawn right after seeding, this number sets where on the noise line the node starts;
      // frequency times a0 moves on from there. The sum is made in double because a float near
      // 60000 moves only in steps of 1/256.
      float offset = noiseRandom(generatorState);
      r = simplexNoise1(static_cast<double>(offset * 65536.0f) + static_cast<double>(frequency) * a0);
      break;
    }
    case 26: {
      int seed = paramInt(this, 0);
      float frequency = paramFloat(this, 1);
      int octaves = paramInt(this, 2);
      float lacunarity = paramFloat(this, 3), gain = paramFloat(this, 4);
      generatorState = noiseSeed(seed);
      r = fractalNoise1(octaves, generatorState, frequency, lacunarity, gain, a0);
      break;
    }
    // Steps up at the threshold: with 2, an input of 1.9 gives 0 and 2 gives 1. The next case
    // steps down, giving 1 up to and including 2.
    case 27: r = (paramFloat(this, 0) > a0) ? 0.0f : 1.0f; break;
    case 28: r = (paramFloat(this, 0) < a0) ? 0.0f : 1.0f; break;
    case 29: r = std::fabs(a0); break;
    case 30: r = smoothStep(a0); break;
    case 31: {
      float lo = paramFloat(this, 0), hi = paramFloat(this, 1);
      // Both ends count as inside, and a NaN input gives 0.
      r = (lo <= a0 && hi >= a0) ? 1.0f : 0.0f;
      break;
    }
  }
  out.scalar = r;
}
