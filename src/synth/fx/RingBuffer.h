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

  // read of both channels at one position: the position's parts taken once.
  void readPair(float p, float& left, float& right) const {
    if (!(std::fabs(p) < 2147483520.0f)) p = 0.0f;
    float whole = std::floor(p);
    int32_t i = static_cast<int32_t>(whole);
    float f = p - whole;
    const int32_t at = i & mask, next = (i + 1) & mask;
    const float *l = buffer->channel[0], *r = buffer->channel[1];
    left = l[at] * (1.0f - f) + l[next] * f;
    right = r[at] * (1.0f - f) + r[next] * f;
  }

  // read at four positions, lane by lane the same steps (the floor computed another way,
  // to the same value).
  typedef float Lanes __attribute__((vector_size(16)));
  Lanes readFour(int c, Lanes p) const {
    typedef int32_t Ints __attribute__((vector_size(16)));
    // Lane by lane, a where `mask` is set, else b: the very bits of one or the other.
    auto select = [](Ints mask, Lanes a, Lanes b) { return (Lanes)((mask & (Ints)a) | (~mask & (Ints)b)); };
    const Ints reached = (Lanes)((Ints)p & 0x7FFFFFFF) < 2147483520.0f;
    p = (Lanes)((Ints)p & reached);
    // The floor: the truncation (exact in a float), one less where that lies above, the
    // sign kept (the floor of -0 is -0).
    const Lanes truncated = __builtin_convertvector(__builtin_convertvector(p, Ints), Lanes);
    Lanes whole = select(truncated > p, truncated - 1.0f, truncated);
    whole = (Lanes)((Ints)whole | ((Ints)p & INT32_MIN));
    const Ints i = __builtin_convertvector(whole, Ints);
    const Lanes f = p - whole;
    const Ints at = i & mask, next = (i + 1) & mask;
    const float* line = buffer->channel[c];
    // Made from the values in registers (stores lane by lane would keep a vector load waiting).
    const Lanes before = {line[at[0]], line[at[1]], line[at[2]], line[at[3]]};
    const Lanes after = {line[next[0]], line[next[1]], line[next[2]], line[next[3]]};
    return before * (1.0f - f) + after * f;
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
