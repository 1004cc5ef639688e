/*
 * Checks the signal buffer of one block and the pool that lends such buffers out. A buffer holds
 * full-rate samples or fewer, evenly spaced points, and results are compared with hand-worked
 * numbers or with a second copy of the noise generator. Buffers share a noise seed that each new
 * one moves on, so the noise tests read the start value from their own buffer first. In the pool
 * test every expectation builds on the takes and releases before it.
 */
#include "synth/SignalBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "synth/BufferPool.h"

namespace {

// The step is n rounded down to a power of two and held to the 256-frame block, with 256 / step
// points: 100 gives step 64, shift 6 and 4 points, while 300 gives 256 and a single point.
TEST(SignalBufferTest, SetStepPicksPowerOfTwoAndPointCount) {
  struct Case {
    int n;
    int step;
    int shift;
    int points;
  };
  const Case cases[] = {{1, 1, 0, 256}, {2, 2, 1, 128}, {3, 2, 1, 128}, {100, 64, 6, 4},
                        {255, 128, 7, 2}, {256, 256, 8, 1}, {300, 256, 8, 1}};
  SignalBuffer buffer;
  buffer.init(1, 256);
  for (const Case& c : cases) {
    buffer.setStep(c.n);
    EXPECT_EQ(buffer.step, c.step) << c.n;
    EXPECT_EQ(buffer.stepShift, c.shift) << c.n;
    EXPECT_EQ(buffer.frameCount, c.points) << c.n;
  }
  buffer.setStep(63.9f);  // the float form floors first
  EXPECT_EQ(buffer.step, 32);
  buffer.setStep(1e12f);  // far beyond the integer range: one point per block
  EXPECT_EQ(buffer.step, 256);
  EXPECT_EQ(buffer.frameCount, 1);
}

TEST(SignalBufferTest, SampleAtInterpolatesBetweenPointsAndIntoNextBlock) {
  SignalBuffer buffer;
  buffer.init(1, 256);
  buffer.setStep(64);  // 4 points
  const float points[] = {0.0f, 64.0f, 32.0f, 0.0f};
  for (int i = 0; i < 4; ++i) buffer.channel[0][i] = points[i];
  buffer.endValue = 128.0f;

  EXPECT_EQ(buffer.sampleAt(0), 0.0f);
  // A quarter of the way from 0 to 64. At 96 the read is halfway from 64 down to 32, so 48.
  EXPECT_EQ(buffer.sampleAt(16), 16.0f);
  EXPECT_EQ(buffer.sampleAt(64), 64.0f);
  EXPECT_EQ(buffer.sampleAt(96), 48.0f);
  // The last point ramps toward the end value, which is returned exactly at 256.
  EXPECT_EQ(buffer.sampleAt(224), 64.0f);
  EXPECT_EQ(buffer.sampleAt(256), 128.0f);

  // With one point the whole block is a single ramp from that point to the end value, so 128 reads
  // midway between 1 and 3.
  buffer.setStep(256);
  buffer.channel[0][0] = 1.0f;
  buffer.endValue = 3.0f;
  EXPECT_EQ(buffer.sampleAt(0), 1.0f);
  EXPECT_EQ(buffer.sampleAt(128), 2.0f);
  EXPECT_EQ(buffer.sampleAt(256), 3.0f);
}

TEST(SignalBufferTest, BlockOperations) {
  SignalBuffer a, b;
  a.init(2, 256);
  b.init(2, 256);
  for (int j = 0; j < 256; ++j) {
    a.channel[0][j] = 1.0f;
    a.channel[1][j] = 2.0f;
    b.channel[0][j] = 10.0f;
  }
  a.addTo(b);
  EXPECT_EQ(b.channel[0][100], 11.0f);
  // Channel 1 of b was never written, so this also relies on init zeroing the samples.
  EXPECT_EQ(b.channel[1][100], 2.0f);
  a.copyTo(b);
  // Copying replaces the 11 left by the addition.
  EXPECT_EQ(b.channel[0][7], 1.0f);

  a.fadeOut();
  EXPECT_EQ(a.channel[0][0], 1.0f);
  EXPECT_EQ(a.channel[1][0], 2.0f);
  // The gain falls linearly as (255 - j) / 255, so it is exactly 1 at the first sample and 0 at
  // the last; at 85 it is 170 / 255, or two thirds.
  EXPECT_FLOAT_EQ(a.channel[1][85], 2.0f * 170.0f / 255.0f);
  EXPECT_EQ(a.channel[0][255], 0.0f);
  EXPECT_EQ(a.channel[1][255], 0.0f);

  b.endValue = 5.0f;
  // Clears channel 0 and the end value only; channel 1 keeps the 2 copied before a was faded.
  b.clearFirst();
  EXPECT_EQ(b.channel[0][3], 0.0f);
  EXPECT_EQ(b.endValue, 0.0f);
  EXPECT_EQ(b.channel[1][3], 2.0f);
  b.clear();
  EXPECT_EQ(b.channel[1][3], 0.0f);
}

TEST(SignalBufferTest, DenormalNoiseIsTinyAndFollowsTheSeed) {
  SignalBuffer buffer;
  buffer.init(2, 256);
  // Read before the noise is added, because adding it advances the seed.
  const uint32_t seed = buffer.noiseSeed;
  buffer.addDenormalNoise();
  bool positive = false, negative = false;
  for (int c = 0; c < 2; ++c) {
    for (int j = 0; j < 256; ++j) {
      float x = buffer.channel[c][j];
      EXPECT_NE(x, 0.0f);
      EXPECT_LT(std::fabs(x), 1e-18f);
      EXPECT_TRUE(std::isnormal(x));
      (x > 0 ? positive : negative) = true;
    }
  }
  EXPECT_TRUE(positive && negative);
  uint32_t s = seed * 1234567u + 890123u;
  // The mask keeps the sign and seven mantissa bits, and the OR fixes the exponent field at 60.
  // Magnitudes thus lie from 2^-67 up to 2^-66, about 7e-21 to 1.4e-20: tiny, yet normal floats.
  uint32_t bits = (s & 0x9E7F0000u) | 0x1E000000u;
  float first;
  std::memcpy(&first, &bits, sizeof first);
  EXPECT_EQ(buffer.channel[0][0], first);
}

// One generator step per sample, left channel first, whatever the block length.
TEST(SignalBufferTest, DenormalNoiseTakesOneStepPerSampleInOrder) {
  for (int frames : {256, 13, 1}) {
    SCOPED_TRACE(frames);
    SignalBuffer buffer;
    buffer.init(2, frames);
    // A ramp in channel 1 shows that noise is added to the signal instead of replacing it.
    for (int j = 0; j < frames; ++j) buffer.channel[1][j] = 0.25f * static_cast<float>(j);
    uint32_t s = buffer.noiseSeed;
    buffer.addDenormalNoise();
    for (int c = 0; c < 2; ++c) {
      for (int j = 0; j < frames; ++j) {
        s = s * 1234567u + 890123u;
        uint32_t bits = (s & 0x9E7F0000u) | 0x1E000000u;
        float noise;
        std::memcpy(&noise, &bits, sizeof noise);
        const float expected = (c == 1 ? 0.25f * static_cast<float>(j) : 0.0f) + noise;
        ASSERT_EQ(buffer.channel[c][j], expected) << "channel " << c << " sample " << j;
      }
    }
    // The seed ends 2 * frames steps on, ready for the next block.
    EXPECT_EQ(buffer.noiseSeed, s);
  }
}

// A jump of n steps lands where n single steps do, for counts that set many bits and none.
TEST(SignalBufferTest, NoiseSeedAdvancesAsManyStepsAtOnce) {
  for (uint64_t steps : {0ull, 1ull, 2ull, 7ull, 512ull, 1536ull, 100003ull}) {
    uint32_t s = 0xCE2A1CCAu;
    for (uint64_t k = 0; k < steps; ++k) s = s * 1234567u + 890123u;
    EXPECT_EQ(advanceNoiseSeed(0xCE2A1CCAu, steps), s) << steps << " steps";
  }
}

// Holds because a is constructed right before b, with no other buffer between them.
TEST(SignalBufferTest, EachNewBufferAdvancesTheSharedSeed) {
  SignalBuffer a, b;
  EXPECT_EQ(b.noiseSeed, a.noiseSeed * 1234567u + 890123u);
}

TEST(BufferPoolTest, ReleaseReturnsBuffersOnceTheirLastReaderIsDone) {
  BufferPool pool;
  pool.init(2, 256);
  EXPECT_EQ(pool.totalCount, 1);
  SignalBuffer* a = pool.take();
  EXPECT_EQ(a->pool, &pool);
  EXPECT_EQ(a->channelCount, 2);
  SignalBuffer* b = pool.take();  // the stack was empty: a new one is made
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.totalCount, 2);
  EXPECT_EQ(pool.freeCount, 0);

  a->refCount = 2;
  a->release();
  EXPECT_EQ(pool.freeCount, 0);
  a->release();
  EXPECT_EQ(pool.freeCount, 1);

  // A buffer with no readers goes back at its first release, which leaves the count at -1.
  b->refCount = 0;
  b->release();
  EXPECT_EQ(b->refCount, -1);
  EXPECT_EQ(pool.freeCount, 2);
  b->release();  // already free: not pushed twice
  EXPECT_EQ(pool.freeCount, 2);
  // Last in, first out: b was returned after a.
  EXPECT_EQ(pool.take(), b);
  EXPECT_EQ(pool.take(), a);

  SignalBuffer own;
  own.init(2, 256);
  own.refCount = 1;
  own.release();  // a private buffer has no pool to return to
  EXPECT_EQ(own.refCount, 0);
}

}  // namespace
