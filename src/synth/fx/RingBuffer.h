#pragma once
// The two-channel power-of-two ring of the delay effects: written one block at a
// time at a write position that stays a multiple of the block, read at fractional
// positions on the same axis with linear interpolation.

#include <cmath>
#include <cstdint>
#include <memory>

#include "synth/SignalBuffer.h"

class RingBuffer {
 public:
  // A new, silent ring of at least ceil(seconds * rate) samples; writing restarts at 0.
  void allocate(float seconds, float rate);

  // Interpolated sample of channel c at position p (negative p reads the ring's end).
  float read(int c, float p) const {
    // A position no delay reaches (a delay time past any ring, or no number) reads 0:
    // the cast below needs an int.
    if (!(std::fabs(p) < 2147483520.0f)) p = 0.0f;
    float whole = std::floor(p);
    int32_t i = static_cast<int32_t>(whole);
    float f = p - whole;
    const float* line = buffer->channel[c];
    return line[i & mask] * (1.0f - f) + line[(i + 1) & mask] * f;
  }

  // The block of channel c that starts at the write position.
  float* block(int c) { return buffer->channel[c] + writePosition; }

  // Moves the write position one block on; returns the length to subtract from
  // stored read positions when it wrapped, else 0.
  int32_t advance(int32_t frames);

  std::unique_ptr<SignalBuffer> buffer;
  int32_t length = 0;
  int32_t mask = 0;
  int32_t writePosition = 0;
};
