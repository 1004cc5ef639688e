#pragma once
// The rational bend shared by the shape modulator and the distortion: with
// k = 1 - 1/bend, x / (x + (x - 1) k) for x >= 0 and its mirror image for x < 0.
// A bend of 0.5 (k = -1) is the identity; toward 1 the curve is pushed toward +-1.

inline float rationalBend(float x, float k) {
  // 0 stays 0, also for k = 0 where the quotient would be 0/0.
  if (x == 0.0f) return 0.0f;
  if (x > 0.0f) return x / (x + (x - 1.0f) * k);
  return x / (k * (-x - 1.0f) - x);
}
