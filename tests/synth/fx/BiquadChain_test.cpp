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

// Up to four voices' filters run as one group of chains give what each chain's own run
// gives, bit for bit: two, four, six and eight chains, equal section counts (the lanes of
// one or two registers where they fit) and mixed ones, short and whole runs, a0 at 1 and
// not, under both roundings. Every chain starts from its own coefficients and state, so a
// lane that took another chain's shows.
TEST(BiquadChain, GroupRunIsEachChainsOwnRun) {
  struct Case {
    int chains;
    int counts[8];
  };
  const Case cases[] = {{2, {2, 2}},
                        {4, {1, 1, 1, 1}},
                        {4, {2, 2, 2, 2}},
                        {4, {3, 3, 3, 3}},
                        {4, {4, 4, 4, 4}},
                        {4, {5, 5, 5, 5}},
                        {4, {2, 3, 2, 3}},
                        {6, {2, 2, 2, 2, 2, 2}},
                        {6, {3, 3, 3, 3, 3, 3}},
                        {8, {2, 2, 2, 2, 2, 2, 2, 2}},
                        {8, {3, 3, 3, 3, 3, 3, 3, 3}},
                        {8, {2, 2, 2, 2, 2, 2, 1, 1}}};
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (const Case& c : cases) {
      for (int n : {1, 15, 16, 100, 256}) {
        for (double a0 : {1.0, 0.75}) {
          BiquadChain chains[8], solo[8];
          std::vector<float> in[8], out[8], soloOut[8];
          BiquadChain* pointers[8];
          const float* from[8];
          float* to[8];
          for (int k = 0; k < c.chains; ++k) {
            chains[k] = solo[k] = gliding(c.counts[k], 17u * k + 5u * c.counts[k], a0);
            in[k] = noise(n, 3 + k);
            out[k].assign(n, 0.0f);
            soloOut[k].assign(n, 0.0f);
            solo[k].run(in[k].data(), soloOut[k].data(), n);
            pointers[k] = &chains[k];
            from[k] = in[k].data();
            to[k] = out[k].data();
          }
          BiquadChain::runGroup(pointers, from, to, c.chains, n);
          for (int k = 0; k < c.chains; ++k) {
            const std::string where = std::to_string(c.chains) + " chains of " + std::to_string(c.counts[0]) +
                                      " sections, " + std::to_string(n) + " samples, a0 " + std::to_string(a0) +
                                      ", chain " + std::to_string(k);
            EXPECT_EQ(std::memcmp(out[k].data(), soloOut[k].data(), n * sizeof(float)), 0) << where;
            EXPECT_TRUE(sameSections(chains[k], solo[k])) << where;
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
