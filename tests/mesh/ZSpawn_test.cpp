#include <gtest/gtest.h>
#include <array>
#include <vector>

#include "base/Noise.h"
#include "gpu/MatrixProbe.h"
#include "mesh/CopyProbe.h"
#include "mesh/MeshParameters.h"
#include "mesh/VertexRecorder.h"
#include "mesh/ZSpawn.h"

namespace {

class SpawnTest : public MatrixContextTest {
 protected:
  // Draws the copies once and returns what the subtree saw.
  std::vector<SeenCopy> draw(int seed, int copies, const std::array<float, 9>& spreads = {}) {
    ZSpawn spawn;
    spawn.params[0]->intValue = seed;
    spawn.params[1]->intValue = copies;
    // The nine spreads go to parameters 2 to 10; entries a caller leaves out are zero.
    for (int i = 0; i < 9; ++i) spawn.params[2 + i]->floatValue = spreads[i];
    VertexRecorder colors;
    CopyProbe probe(colors);
    attach(&spawn, &probe);
    spawn.drawCopies(colors);
    // The matrix stack must be back at its starting depth, even when nothing was drawn.
    EXPECT_EQ(context.depth[kMatrixModel], 0);
    EXPECT_EQ(colors.colorCalls, 2 * static_cast<int>(probe.seen.size()));
    if (!probe.seen.empty()) {
      EXPECT_EQ(context.matrixMode, kMatrixModel);
      EXPECT_EQ(std::vector<float>(colors.currentColor(), colors.currentColor() + 4), std::vector<float>(4, 1.0f))
          << "colour left white";
    }
    return probe.seen;
  }
};

// The generator's draws for one seed, in order.
std::vector<float> signedDraws(int seed, int count) {
  // The state is advanced by every draw, so a longer request for the same seed begins with the
  // same values.
  uint32_t state = noiseSeed(seed);
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) draws.push_back(noiseRandomSigned(state));
  return draws;
}

TEST_F(SpawnTest, WithoutSpreadsEveryCopySitsAtTheParentInItsOwnColourAndAlphaRisingByOneOverN) {
  const int n = 5;
  const auto seen = draw(42, n);
  ASSERT_EQ(seen.size(), static_cast<size_t>(n));
  const auto r = signedDraws(42, 12 * n);
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(testing::Message() << "copy " << k);
    expectMatrixEq(seen[k].model, matIdentity());
    // Draws 10, 11 and 12 of the copy, as unit values, give blue, green and red.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(seen[k].color[c], r[12 * k + 11 - c] * 0.5f + 0.5f) << "component " << c;
    // Alpha is k / n, so five copies get 0, 0.2, 0.4, 0.6 and 0.8; the last one never reaches 1.
    EXPECT_EQ(seen[k].color[3], static_cast<float>(k) / n);
  }
  EXPECT_NE(seen[0].color, seen[1].color);
}

TEST_F(SpawnTest, EachSpreadScalesItsOwnDraw) {
  struct Case {
    int spread;     // spread parameter index from 2
    int draw;       // draw of the copy, from 1
    int element;    // matrix element it lands in
    float value;    // the element for a draw r: value of parameter × r, plus 1 for scales
    bool isScale;
  };
  const Case cases[] = {
      {2, 3, 12, 1.5f, false}, {3, 2, 13, 2.5f, false}, {4, 1, 14, 3.5f, false},
      {5, 9, 0, 0.5f, true},   {6, 8, 5, 0.25f, true},  {7, 7, 10, 0.125f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.spread);
    // One spread is set at a time, so the checked element depends on a single draw.
    std::array<float, 9> spreads{};
    spreads[c.spread - 2] = c.value;
    const auto seen = draw(7, 3, spreads);
    ASSERT_EQ(seen.size(), 3u);
    const auto r = signedDraws(7, 36);
    for (int k = 0; k < 3; ++k) {
      // Draws are counted from 1 in the table, hence the - 1: for copy 1 and draw 3 the index is
      // 12 + 3 - 1 = 14. Scales are offset by 1, so a zero spread leaves the size alone.
      const float expected = c.value * r[12 * k + c.draw - 1] + (c.isScale ? 1.0f : 0.0f);
      EXPECT_EQ(seen[k].model.m[c.element], expected) << "copy " << k;
    }
  }
  // Rotation spreads: draws 4, 5 and 6 turn about x, y and z in degrees.
  const auto seen = draw(9, 2, {0, 0, 0, 0, 0, 0, 90, 0, 0});
  // The 90 sits at index 6 of the spreads, which is parameter 8; draw 4 of each copy is at index
  // 12k + 3.
  const auto r = signedDraws(9, 24);
  for (int k = 0; k < 2; ++k)
    expectMatrixNear(seen[k].model, matRotationX(degreesToRadians(90.0f * r[12 * k + 3])), 1e-7f);
}

TEST_F(SpawnTest, SameParametersPlaceEveryCopyIdenticallyAndOneMoreCopyKeepsTheOthers) {
  const std::array<float, 9> spreads = {3, 2, 1, 0.5f, 0.4f, 0.3f, 45, 90, 180};
  const auto first = draw(1234, 6, spreads);
  const auto again = draw(1234, 6, spreads);
  // The seventh copy takes its draws after the first six have taken theirs, so their matrices and
  // colours must not change. Alpha does change, as it divides by the number of copies: copy 3 goes
  // from 3/6 to 3/7.
  const auto more = draw(1234, 7, spreads);
  const auto otherSeed = draw(1235, 6, spreads);
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(again.size(), 6u);
  ASSERT_EQ(more.size(), 7u);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(testing::Message() << "copy " << k);
    expectMatrixEq(again[k].model, first[k].model);
    EXPECT_EQ(again[k].color, first[k].color);
    expectMatrixEq(more[k].model, first[k].model);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(more[k].color[c], first[k].color[c]);
    EXPECT_EQ(more[k].color[3], static_cast<float>(k) / 7);
    EXPECT_NE(otherSeed[k].model.m[12], first[k].model.m[12]);
  }
}

// A copy count of 2^31 - 1 (once a hang at 11 GB) draws the most copies a Spawn draws.
TEST_F(SpawnTest, CopiesPastTheLimitDrawTheLimit) {
  EXPECT_EQ(draw(1, INT32_MAX).size(), static_cast<size_t>(SpawnParameters::kMaxCopies));
}

TEST_F(SpawnTest, NoCopiesDrawNothing) {
  EXPECT_TRUE(draw(1, 0, {1, 1, 1}).empty());
  EXPECT_TRUE(draw(1, -3, {1, 1, 1}).empty());
  ZSpawn empty;  // no input: nothing to draw
  empty.params[1]->intValue = 4;
  VertexRecorder colors;
  empty.drawCopies(colors);
  EXPECT_EQ(colors.colorCalls, 0);
}

}  // namespace
