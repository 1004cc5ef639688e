#include "synth/fx/BiquadChain.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A chain of `count` sections with distinct current and target coefficients and state,
// gliding low-pass-like sections, different for every seed; a0 as given (designs leave 1).
BiquadChain gliding(int count, uint32_t seed, double a0) {
  auto next = [&seed] {
    seed = seed * 1234567u + 890123u;
    return static_cast<double>(seed >> 8) / 16777216.0;  // [0, 1)
  };
  BiquadChain chain;
  chain.sectionCount = count;
  for (int i = 0; i < count; ++i) {
    for (BiquadSection* s : {&chain.current[i], &chain.target[i]}) {
      s->num0 = 0.1 + 0.2 * next();
      s->num1 = 2.0 * s->num0;
      s->num2 = s->num0;
      s->den0 = a0;
      s->den1 = -1.2 + 0.4 * next();
      s->den2 = 0.3 + 0.4 * next();
    }
    chain.current[i].z1 = next() - 0.5;
    chain.current[i].z2 = next() - 0.5;
  }
  return chain;
}

std::vector<float> noise(int n, uint32_t seed) {
  std::vector<float> samples(n);
  for (float& v : samples) {
    seed = seed * 1234567u + 890123u;
    v = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
  }
  return samples;
}

bool sameSections(const BiquadChain& a, const BiquadChain& b) {
  for (int i = 0; i < a.sectionCount; ++i) {
    const BiquadSection &x = a.current[i], &y = b.current[i];
    const double first[] = {x.num0, x.num1, x.num2, x.den0, x.den1, x.den2, x.z1, x.z2};
    const double second[] = {y.num0, y.num1, y.num2, y.den0, y.den1, y.den2, y.z1, y.z2};
    if (std::memcmp(first, second, sizeof first) != 0) return false;
  }
  return true;
}

// The two channels run side by side give what each channel's own run gives, bit for bit:
// every section count, short and whole runs (either side of the vector lanes' shortest),
// in place, a0 at 1 and not, under both roundings.
TEST(BiquadChain, PairRunIsEachChannelsOwnRun) {
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (int count = 1; count <= BiquadChain::kMaxSections; ++count) {
      for (int n : {1, 3, 15, 16, 64, 256}) {
        for (auto [inPlace, a0] : {std::pair{false, 1.0}, std::pair{true, 1.0}, std::pair{false, 0.75}}) {
          BiquadChain left = gliding(count, 11u * count, a0), right = gliding(count, 13u * count + 1, a0);
          BiquadChain soloLeft = gliding(count, 11u * count, a0), soloRight = gliding(count, 13u * count + 1, a0);
          std::vector<float> inLeft = noise(n, 3), inRight = noise(n, 4);
          std::vector<float> outLeft(n), outRight(n), soloOutLeft(n), soloOutRight(n);
          soloLeft.run(inLeft.data(), soloOutLeft.data(), n);
          soloRight.run(inRight.data(), soloOutRight.data(), n);
          float* toLeft = inPlace ? inLeft.data() : outLeft.data();
          float* toRight = inPlace ? inRight.data() : outRight.data();
          BiquadChain::runPair(left, right, inLeft.data(), toLeft, inRight.data(), toRight, n);
          const std::string where =
              "sections " + std::to_string(count) + ", " + std::to_string(n) + " samples, a0 " + std::to_string(a0);
          EXPECT_EQ(std::memcmp(toLeft, soloOutLeft.data(), n * sizeof(float)), 0) << where;
          EXPECT_EQ(std::memcmp(toRight, soloOutRight.data(), n * sizeof(float)), 0) << where;
          EXPECT_TRUE(sameSections(left, soloLeft) && sameSections(right, soloRight)) << where;
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

// Two voices' filters run as four chains give what each chain's own run gives, bit for bit:
// equal section counts (the lanes of one register where they fit) and mixed ones, short and
// whole runs, a0 at 1 and not, under both roundings. Every chain starts from its own
// coefficients and state, so a lane that took another chain's shows.
TEST(BiquadChain, FourChainRunIsEachChainsOwnRun) {
  const int counts[][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 5, 5}, {2, 2, 3, 3},
                           {2, 3, 2, 3}};
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (const auto& count : counts) {
      for (int n : {1, 15, 16, 100, 256}) {
        for (double a0 : {1.0, 0.75}) {
          BiquadChain chains[4], solo[4];
          std::vector<float> in[4], out[4], soloOut[4];
          for (int c = 0; c < 4; ++c) {
            chains[c] = solo[c] = gliding(count[c], 17u * c + 5u * count[c], a0);
            in[c] = noise(n, 3 + c);
            out[c].assign(n, 0.0f);
            soloOut[c].assign(n, 0.0f);
            solo[c].run(in[c].data(), soloOut[c].data(), n);
          }
          BiquadChain* const pointers[4] = {&chains[0], &chains[1], &chains[2], &chains[3]};
          const float* const from[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
          float* const to[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
          BiquadChain::runFour(pointers, from, to, n);
          for (int c = 0; c < 4; ++c) {
            const std::string where = "sections " + std::to_string(count[0]) + std::to_string(count[2]) + ", " +
                                      std::to_string(n) + " samples, a0 " + std::to_string(a0) + ", chain " +
                                      std::to_string(c);
            EXPECT_EQ(std::memcmp(out[c].data(), soloOut[c].data(), n * sizeof(float)), 0) << where;
            EXPECT_TRUE(sameSections(chains[c], solo[c])) << where;
          }
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace

namespace {

// After clearState the chain starts from silence in every section, as a fresh one: zeros in
// give zeros out, for each section count, also when it runs fewer sections than it holds.
TEST(BiquadChain, ClearStateSilencesEverySection) {
  for (int count = 1; count <= 5; ++count) {
    BiquadChain chain = gliding(5, 7u + count, 1.0);  // state in all five sections
    chain.sectionCount = count;
    std::vector<float> in = noise(64, 3u), out(64);
    chain.run(in.data(), out.data(), 64);
    chain.clearState();
    chain.sectionCount = 5;
    std::vector<float> zeros(64, 0.0f);
    chain.run(zeros.data(), out.data(), 64);
    for (int j = 0; j < 64; ++j) ASSERT_EQ(out[j], 0.0f) << count << " sections run, sample " << j;
  }
}

}  // namespace
