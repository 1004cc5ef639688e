#pragma once
// A derived quantity that moves linearly to its next value over a segment, one step
// per sample, and remembers where it stood when the block began so that the left
// and the right channel pass of a block both start from there.

struct LinearRamp {
  // Starts a channel pass: at `initial` on a reset, else where the block began.
  void restart(bool reset, float initial) { value = reset ? initial : blockStart; }
  void toward(float target, int samples) { step = (target - value) / static_cast<float>(samples); }
  float next() {
    float v = value;
    value += step;
    return v;
  }
  void endBlock() { blockStart = value; }

  float value = 0.0f;
  float step = 0.0f;
  float blockStart = 0.0f;
};
