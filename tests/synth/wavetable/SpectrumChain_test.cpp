/*
 * Runs spectrum operations and compares the 256 resulting partials with values worked out in the
 * tests. A chain holds stages of four parameters each, an operation code followed by its x, y and
 * z; build applies them in order, each stage working on what the previous one left. Many tests
 * therefore put a known spectrum in stage 0 and the operation under test in stage 1. The last test
 * leaves the chain out and calls the operations directly with extreme values.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

#include "base/Noise.h"
#include "synth/Conversions.h"
#include "synth/wavetable/SpectrumChain.h"

namespace {

// Stage s owns parameters 4s to 4s + 3, so stage 1 writes indices 4 to 7. Values left out are
// written as 0, which clears what an earlier call put in the same stage.
void setStage(SpectrumChain& chain, int stage, int op, float x, float y = 0.0f, float z = 0.0f) {
  chain.set(stage * 4, static_cast<float>(op));
  chain.set(stage * 4 + 1, x);
  chain.set(stage * 4 + 2, y);
  chain.set(stage * 4 + 3, z);
}

// Stage 0 makes every amplitude 1 (operation 10 from partial 0 at 0 dB).
SpectrumChain flatChain() {
  SpectrumChain chain;
  setStage(chain, 0, 10, 0.0f, 0.0f);
  return chain;
}

TEST(SpectrumChain, SevenPassThroughsGiveTheZeroBase) {
  SpectrumChain chain;
  const PartialSpectrum& result = chain.build();
  // Checked with ASSERT because the loop below indexes 256 entries and must not run on a shorter
  // spectrum.
  ASSERT_EQ(result.count, 256);
  for (int p = 0; p < 256; ++p) {
    EXPECT_EQ(result.amplitude[p], 0.0f);
    EXPECT_EQ(result.phase[p], 0.0f);
  }
}

TEST(SpectrumChain, SawSeriesFromTheFundamental) {
  SpectrumChain chain;
  setStage(chain, 0, 1, 0.0f, 0.0f);
  const PartialSpectrum& result = chain.build();
  // Exact equality holds because each amplitude is a single float division: partial index 3 gives
  // 1 / 4.
  for (int p = 0; p < 256; ++p) EXPECT_EQ(result.amplitude[p], 1.0f / static_cast<float>(p + 1)) << p;
}

TEST(SpectrumChain, KeepOrRemoveEverySecondPartial) {
  for (int op : {5, 6}) {
    SpectrumChain chain = flatChain();
    setStage(chain, 1, op, 0.0f, 2.0f);
    const PartialSpectrum& result = chain.build();
    for (int p = 0; p < 256; ++p) {
      bool even = p % 2 == 0;
      // Operation 5 keeps the even indices and 6 removes them. For operation 6 the right side is
      // false, so odd partials compare equal and are expected to be 1.
      EXPECT_EQ(result.amplitude[p], even == (op == 5) ? 1.0f : 0.0f) << "op " << op << " partial " << p;
    }
  }
}

TEST(SpectrumChain, RandomFactorsFollowTheSeed) {
  SpectrumChain chain = flatChain();
  setStage(chain, 1, 7, 3.0f);
  // Copied, so that the later builds of this chain cannot change what is compared.
  const std::vector<float> first = chain.build().amplitude;
  const std::vector<float> again = chain.build().amplitude;
  EXPECT_EQ(first, again);
  uint32_t state = noiseSeed(3);
  // Replays the noise from the same seed: one draw per partial, in ascending order. An extra or
  // skipped draw in the operation would shift every later factor.
  for (int p = 0; p < 256; ++p) EXPECT_EQ(first[p], noiseRandom(state));
  setStage(chain, 1, 7, 4.0f);
  EXPECT_NE(chain.build().amplitude, first);

  setStage(chain, 1, 8, 3.0f, -6.0f);  // random levels down to -6 dB
  const std::vector<float> levels = chain.build().amplitude;
  state = noiseSeed(3);
  // The draw scales the decibels, not the gain: a draw of 0.5 gives -3 dB.
  for (int p = 0; p < 256; ++p) EXPECT_EQ(levels[p], decibelsToGain(-6.0f * noiseRandom(state)));
}

TEST(SpectrumChain, SlopesBelowAndAboveABand) {
  SpectrumChain chain = flatChain();
  setStage(chain, 1, 23, 4.0f, 16.0f, -6.0f);
  const PartialSpectrum& result = chain.build();
  for (int p = 0; p < 256; ++p) {
    // Distances are measured in frequency, index + 1, from the nearer band edge. Partial 0 lies
    // log2(5 / 1) = 2.32 octaves below index 4 and falls by 13.9 dB to about 0.2; index 33 lies
    // log2(34 / 17) = 1 octave above index 16 and falls by 6 dB.
    double octaves = p < 4 ? std::log2(5.0 / (p + 1)) : p > 16 ? std::log2((p + 1) / 17.0) : 0.0;
    EXPECT_NEAR(result.amplitude[p], std::pow(10.0, -6.0 * octaves / 20.0), 1e-5) << p;
  }
  EXPECT_EQ(result.amplitude[4], 1.0f);
  EXPECT_EQ(result.amplitude[16], 1.0f);
}

TEST(SpectrumChain, ReversingTwiceRestoresTheSpectrum) {
  SpectrumChain chain;
  setStage(chain, 0, 1, 0.0f, 0.0f);
  setStage(chain, 1, 19, 0.0f);
  // Index p takes the value of 255 - p, so the fundamental's 1 arrives at the top.
  EXPECT_EQ(chain.build().amplitude[255], 1.0f);
  EXPECT_EQ(chain.build().amplitude[0], 1.0f / 256.0f);
  setStage(chain, 2, 19, 0.0f);
  const PartialSpectrum& result = chain.build();
  for (int p = 0; p < 256; ++p) EXPECT_EQ(result.amplitude[p], 1.0f / static_cast<float>(p + 1));
}

TEST(SpectrumChain, ShiftsUpAndMirrorsIntoTheGap) {
  SpectrumChain chain;
  setStage(chain, 0, 1, 0.0f, 0.0f);
  setStage(chain, 1, 21, 3.0f);
  const PartialSpectrum& result = chain.build();
  // From index 3 on, p takes p - 3, so 255 gets source 252 with 1/253. The gap below takes 2 - p:
  // index 0 gets source 2 with 1/3, and index 2 gets source 0, which index 3 gets as well.
  EXPECT_EQ(result.amplitude[0], 1.0f / 3.0f);
  EXPECT_EQ(result.amplitude[2], 1.0f);
  EXPECT_EQ(result.amplitude[3], 1.0f);
  EXPECT_EQ(result.amplitude[255], 1.0f / 253.0f);
}

TEST(SpectrumChain, SingleOperations) {
  struct Case {
    int op;
    float x, y, z;
    int partial;
    float expected;  // from all amplitudes 1
  };
  const float db6 = decibelsToGain(6.0f);
  // Over a base of ones, an added copy shows as an extra 1. Operation 14 at index 200 is 50 x 4,
  // 100 x 2 and 200 x 1 but no multiple of 150, so three copies land there and give 4. Operation
  // 13 feeds on its own output: index 220 takes 120, which already holds 1 + g, giving 1 + g(1 +
  // g), about 1.75 for -6 dB.
  const Case cases[] = {
      {4, 10.0f, 6.0f, 0.0f, 10, 1.0f + db6},
      {4, 10.0f, 6.0f, 0.0f, 11, 1.0f},
      {9, 1.0f, -6.0f, 0.0f, 3, decibelsToGain(-6.0f * (logBase2(4.0f) - logBase2(2.0f)))},
      {12, 2.0f, 0.0f, 0.0f, 6, 2.0f},   // partial 6 = 2 x (2 + 1) takes partial 2
      {12, 2.0f, 0.0f, 0.0f, 7, 1.0f},
      {15, 0.0f, 5.0f, 1.5f, 0, 1.0f},   // threshold above every draw: all above 0 go
      {15, 0.0f, 5.0f, 1.5f, 1, 0.0f},
      {20, 100.0f, 10.0f, 6.0f, 100, db6},
      {20, 100.0f, 10.0f, 6.0f, 200, 1.0f},
      {2, 0.0f, 0.0f, 0.0f, 0, 2.0f},    // every second partial from 0, divisor p + 1
      {2, 0.0f, 0.0f, 0.0f, 1, 1.0f},
      {2, 0.0f, 0.0f, 0.0f, 2, 1.0f + 1.0f / 3.0f},
      {3, 1.0f, 0.0f, 0.0f, 4, 1.25f},   // every third from 1: 1, 4, 7 ...
      {3, 1.0f, 0.0f, 0.0f, 2, 1.0f},
      {11, 2.0f, 0.0f, 0.0f, 2, 2.0f},   // a copy shifted up by 2
      {11, 2.0f, 0.0f, 0.0f, 1, 1.0f},
      {13, 100.0f, -6.0f, 0.0f, 50, 1.0f},
      {13, 100.0f, -6.0f, 0.0f, 150, 1.0f + decibelsToGain(-6.0f)},
      {13, 100.0f, -6.0f, 0.0f, 220, 1.0f + decibelsToGain(-6.0f) * (1.0f + decibelsToGain(-6.0f))},
      {14, 50.0f, 0.0f, 0.0f, 50, 2.0f},  // copies stretched by 50, 100, 150, 200
      {14, 50.0f, 0.0f, 0.0f, 51, 1.0f},
      {14, 50.0f, 0.0f, 0.0f, 100, 3.0f},
      {14, 50.0f, 0.0f, 0.0f, 200, 4.0f},
      {16, 3.0f, 5.0f, 1.5f, 3, 0.0f},   // partials 0 ... 3 go
      {16, 3.0f, 5.0f, 1.5f, 4, 1.0f},
      {17, 0.0f, 2.0f, 1.0f, 0, 0.0f},   // octave bands: the first partial of each goes
      {17, 0.0f, 2.0f, 1.0f, 1, 1.0f},
      {17, 0.0f, 2.0f, 1.0f, 4, 1.0f},
      {18, 0.0f, 2.0f, 1.0f, 0, 1.0f},   // ... or only it stays
      {18, 0.0f, 2.0f, 1.0f, 1, 0.0f},
      {22, 4.0f, -6.0f, 0.0f, 0, decibelsToGain(-6.0f * (logBase2(5.0f) - logBase2(1.0f)))},
      {22, 4.0f, -6.0f, 0.0f, 4, 1.0f},
      {24, 0.0f, 2.0f, 0.0f, 0, 0.0f},   // sin of (p pi / 2 + 2 pi) mod pi
      {24, 0.0f, 2.0f, 0.0f, 1, 1.0f},
      {25, 0.0f, 2.0f, 0.0f, 0, 1.0f},
      {25, 0.0f, 2.0f, 0.0f, 1, 0.0f},
      {26, 0.0f, 0.0f, 6.0f, 5, 1.0f},   // no width: no bumps, and no endless loop
      {5, 0.0f, 0.0f, 0.0f, 5, 1.0f},    // no modulus: no change
  };
  for (const Case& c : cases) {
    SpectrumChain chain = flatChain();
    setStage(chain, 1, c.op, c.x, c.y, c.z);
    EXPECT_NEAR(chain.build().amplitude[c.partial], c.expected, 1e-5f) << "op " << c.op << " partial " << c.partial;
  }
}

}  // namespace

// Values outside what an operation indexes by (once a read past the spectrum, conversions
// of 1e30, and loops of two billion steps) touch only the spectrum's own partials.
TEST(SpectrumChain, OperationsStayInsideTheSpectrumForAnyValue) {
  PartialSpectrum src(256), dst(256);
  for (int p = 0; p < 256; ++p) src.amplitude[p] = 1.0f / static_cast<float>(p + 1);
  // Converting NaN, infinity or 1e30 to an integer is undefined in C++, so an operation has to
  // bound such values before it indexes or counts with them. Each value is used as x with each as
  // y.
  const float values[] = {-300.0f, 300.0f, 1e30f, -1e30f, -2e9f, 2e9f, 0.0f, 1e-30f, NAN, INFINITY};
  for (int code = 0; code < SpectrumChain::kOperationCount; ++code)
    for (float x : values)
      for (float y : values) {
        SCOPED_TRACE(testing::Message() << "operation " << code << " x " << x << " y " << y);
        applySpectrumOperation(code, src, dst, x, y, 1.0f);
      }
  // Shifted down past every partial, operation 21 has nothing to move.
  std::fill(dst.amplitude.begin(), dst.amplitude.end(), 7.0f);
  // The 7s are a marker: the target must come back untouched, neither cleared nor overwritten with
  // a copy of the source.
  applySpectrumOperation(21, src, dst, -300.0f, 0.0f, 0.0f);
  EXPECT_EQ(dst.amplitude, std::vector<float>(256, 7.0f));
  // Band edges from a start past the spectrum only copy it.
  for (int code : {17, 18})
    for (float x : {1e30f, 300.0f}) {
      // Unlike the shift above, these must write the target, replacing what it held with the
      // source.
      applySpectrumOperation(code, src, dst, x, 2.0f, 1.0f);
      EXPECT_EQ(dst.amplitude, src.amplitude) << "operation " << code << " x " << x;
    }
}
