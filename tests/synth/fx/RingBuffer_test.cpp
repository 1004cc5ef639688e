#include "synth/fx/RingBuffer.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Four reads at once, and both channels' reads at one position, are the reads one by one,
// bit for bit, under both roundings the program uses: whole and fractional positions either
// side of 0 (-0 too), just below whole numbers, past the ring's end both ways, at the edge
// of the positions that read at 0 and beyond it, infinities and no number, on a ring of
// samples that are all different (but for a -0).
TEST(RingBuffer, ReadsTogetherAreTheReadsOneByOneBitForBit) {
  RingBuffer ring;
  ring.allocate(0.01f, 44100.0f);  // 512 samples
  for (int c = 0; c < 2; ++c) {
    uint32_t seed = 3u + c;
    for (int j = 0; j < ring.length; ++j) {
      seed = seed * 1234567u + 890123u;
      ring.buffer->channel[c][j] = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    }
  }
  // Where the sign of a zero shows: -0 read with a negative neighbour.
  ring.buffer->channel[1][0] = -0.0f;
  ring.buffer->channel[1][1] = -0.5f;
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> positions = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, -0.75f, 1e-30f, -1e-30f,
                                  std::nextafter(1.0f, 0.0f), std::nextafter(-1.0f, 0.0f), 511.5f, 512.0f,
                                  -512.25f, 1000.125f, -3000.875f, 8388607.5f, -8388607.5f, 16777217.0f,
                                  2147483520.0f, std::nextafter(2147483520.0f, 0.0f), -2147483520.0f,
                                  std::nextafter(-2147483520.0f, 0.0f), 3e9f, inf, -inf,
                                  std::numeric_limits<float>::quiet_NaN()};
  for (int i = 0; i < 400; ++i) positions.push_back(static_cast<float>(i) * 3.7173f - 700.0f);
  while (positions.size() % 4 != 0) positions.push_back(0.125f);
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (int c = 0; c < 2; ++c) {
      for (size_t i = 0; i < positions.size(); i += 4) {
        const RingBuffer::Lanes p = {positions[i], positions[i + 1], positions[i + 2], positions[i + 3]};
        const RingBuffer::Lanes four = ring.readFour(c, p);
        for (int lane = 0; lane < 4; ++lane) {
          const float one = ring.read(c, positions[i + lane]), inLane = four[lane];
          ASSERT_EQ(std::memcmp(&inLane, &one, sizeof one), 0)
              << "at " << positions[i + lane] << ": " << inLane << " against " << one;
          float pair[2];
          ring.readPair(positions[i + lane], pair[0], pair[1]);
          ASSERT_EQ(std::memcmp(&pair[c], &one, sizeof one), 0) << "pair at " << positions[i + lane];
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
