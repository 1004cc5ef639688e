#pragma once
// The band-limited step that the oscillators add at every discontinuity: a
// minimum-phase windowed sinc with 16 zero crossings, integrated, at 64 sub-sample
// steps. One table for the whole program.

struct MinBlepTable {
  static constexpr int kZeroCrossings = 16;
  static constexpr int kSubSteps = 64;
  static constexpr int kLength = 2 * kZeroCrossings * kSubSteps + 1;  // 2049

  // Rises from 0 to 1; step[kLength] = 1 is a sentinel.
  float step[kLength + 1];
  // 1 - step, what an oscillator adds (times the jump); residual[kLength] = 0.
  float residual[kLength + 1];
};

// Filled by buildMinBlepTable(); zero until then.
extern MinBlepTable gMinBlep;

// Builds the table on the first call (the first Instrument makes it); later calls, on any
// thread, wait for it and do nothing. It is computed with rounding toward zero, the
// start-up's mode, whoever calls.
void buildMinBlepTable();
