/*
 * Checks the scalar nodes, type ids 90 to 121, by building small graphs and comparing out.scalar
 * after evaluate(). The fixture makes one constant node per input value, wires it into the node
 * under test and owns both until the test ends. A table covers the arithmetic, with exact float
 * results and NaN handling; the other tests cover wrong input counts, the player's clock and
 * seeded noise. The clock test swaps the global gPlayer and has to put it back, and the noise
 * tests build the noise tables before they evaluate.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>

#include "app/ZPlayer.h"
#include "base/Noise.h"
#include "scene/anim/ZScalar.h"
#include "support/OwnedNodes.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Builds scalar nodes over constant inputs and releases them after the test.
class ZScalarTest : public ::testing::Test {
 protected:
  // A constant scalar node (kind 0) holding v.
  ZNode* constant(float v) {
    ZNode* n = nodes.create(90);
    n->params[0]->floatValue = v;
    return n;
  }

  // A scalar node of `kind` over constant inputs, with float or integer parameters.
  ZNode* scalar(int kind, const std::vector<float>& inputs, const std::vector<float>& params = {}) {
    // Kind k is type id 90 + k, so kind 14 is 104. The result is dereferenced below, so the kind
    // must be one the factory knows.
    ZNode* n = nodes.create(90 + kind);
    for (float v : inputs) n->inputs[n->inputCount++] = constant(v);
    for (size_t i = 0; i < params.size(); ++i) {
      // Both fields are set because a kind may read a parameter as float or as integer. The cast
      // drops the fraction: 17.0f also gives seed 17, while 0.5f leaves 0 in intValue. The value
      // must fit an int, or the cast is undefined.
      n->params[i]->floatValue = params[i];
      n->params[i]->intValue = static_cast<int>(params[i]);
    }
    return n;
  }

  OwnedNodes nodes;
};

float evaluated(ZNode* n) {
  n->evaluate();
  return n->out.scalar;
}

void expectSame(float actual, float expected, const char* what) {
  // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct NaN. Other values
  // must match with no tolerance, though 0.0f and -0.0f count as equal.
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
  else
    EXPECT_EQ(actual, expected) << what;
}

TEST_F(ZScalarTest, KindsComputeTheirFunctionWithOrderedComparisons) {
  struct Case {
    const char* what;
    int kind;
    std::vector<float> inputs, params;
    float expected;
  };
  // Some rows pin the order or form of a formula. Clamping 5 to bounds 8 and 2 takes min(5, 2) = 2
  // and then max(2, 8) = 8; the other order would give 2. Smoothstep is the quintic 10x^3 - 15x^4
  // + 6x^5: at 0.25 that is 0.15625 - 0.05859375 + 0.005859375 = 0.103515625. Both steps give 1
  // for NaN, so the inverse step is not 1 minus the step.
  const std::vector<Case> cases = {
      {"constant", 0, {}, {2.5f}, 2.5f},
      {"sin in double", 2, {1.0f}, {}, static_cast<float>(std::sin(1.0))},
      // Inputs where the single-precision library functions land one unit off.
      {"sin rounded once from double", 2, {0x1.00015p-1f}, {}, 0x1.eaf0d6p-2f},
      {"cos rounded once from double", 3, {0x1.000feap-1f}, {}, 0x1.c14aep-1f},
      {"exp rounded once from double", 4, {0x1.002ad2p-1f}, {}, 0x1.a635e6p+0f},
      {"log rounded once from double", 5, {0x1.01428cp-1f}, {}, -0x1.6060aep-1f},
      {"power rounded once from double", 6, {0x1.006342p-1f, 1.7f}, {}, 0x1.3bfc2p-2f},
      {"power by constant rounded once", 7, {0x1.006342p-1f}, {1.7f}, 0x1.3bfc2p-2f},
      {"cos", 3, {2.0f}, {}, static_cast<float>(std::cos(2.0))},
      {"exp", 4, {1.0f}, {}, static_cast<float>(std::exp(1.0))},
      {"log of a negative", 5, {-1.0f}, {}, kNaN},
      {"power", 6, {2.0f, 10.0f}, {}, 1024.0f},
      {"power by constant", 7, {9.0f}, {0.5f}, 3.0f},
      {"negate", 8, {4.0f}, {}, -4.0f},
      {"add", 9, {1.5f, 2.0f}, {}, 3.5f},
      {"subtract", 10, {1.5f, 2.0f}, {}, -0.5f},
      {"multiply", 11, {1.5f, 2.0f}, {}, 3.0f},
      {"divide by zero", 12, {1.0f, 0.0f}, {}, kInf},
      {"remainder keeps the sign of a0", 13, {-7.0f, 3.0f}, {}, -1.0f},
      {"add constant", 14, {1.0f}, {0.25f}, 1.25f},
      {"subtract constant", 15, {1.0f}, {0.25f}, 0.75f},
      {"multiply constant", 16, {3.0f}, {0.5f}, 1.5f},
      {"divide constant", 17, {3.0f}, {2.0f}, 1.5f},
      {"remainder constant", 18, {7.5f}, {2.0f}, 1.5f},
      {"min", 19, {3.0f, 1.0f}, {}, 1.0f},
      {"min, NaN a0 gives a1", 19, {kNaN, 2.0f}, {}, 2.0f},
      {"min, NaN a1 gives a1", 19, {2.0f, kNaN}, {}, kNaN},
      {"max", 20, {3.0f, 1.0f}, {}, 3.0f},
      {"max, NaN a0 gives a1", 20, {kNaN, 2.0f}, {}, 2.0f},
      {"min constant", 21, {7.0f}, {5.0f}, 5.0f},
      {"min constant, NaN gives c", 21, {kNaN}, {5.0f}, 5.0f},
      {"max constant", 22, {7.0f}, {5.0f}, 7.0f},
      {"clamp inside", 23, {5.0f, 0.0f, 10.0f}, {}, 5.0f},
      {"clamp above", 23, {12.0f, 0.0f, 10.0f}, {}, 10.0f},
      {"clamp, lower bound wins", 23, {5.0f, 8.0f, 2.0f}, {}, 8.0f},
      {"clamp constant", 24, {1.5f}, {0.0f, 1.0f}, 1.0f},
      {"clamp constant below", 24, {-1.5f}, {0.0f, 1.0f}, 0.0f},
      {"step below c", 27, {0.5f}, {1.0f}, 0.0f},
      {"step above c", 27, {2.0f}, {1.0f}, 1.0f},
      {"step, NaN gives 1", 27, {kNaN}, {1.0f}, 1.0f},
      {"inverse step", 28, {2.0f}, {1.0f}, 0.0f},
      {"inverse step, NaN gives 1", 28, {kNaN}, {1.0f}, 1.0f},
      {"abs", 29, {-2.0f}, {}, 2.0f},
      {"smoothstep below", 30, {-0.5f}, {}, 0.0f},
      {"smoothstep above", 30, {1.5f}, {}, 1.0f},
      {"smoothstep middle", 30, {0.5f}, {}, 0.5f},
      {"smoothstep quarter", 30, {0.25f}, {}, 0.103515625f},
      {"smoothstep NaN", 30, {kNaN}, {}, kNaN},
      // Inexact cases: Horner's form or a double evaluation round differently.
      {"smoothstep 0.3", 30, {0.3f}, {}, 0x1.4dfce4p-3f},
      {"smoothstep 0.7", 30, {0.7f}, {}, 0x1.ac80b8p-1f},
      {"smoothstep 0.123", 30, {0.123f}, {}, 0x1.f6cd3ep-7f},
      {"range, lower edge", 31, {0.0f}, {0.0f, 1.0f}, 1.0f},
      {"range, upper edge", 31, {1.0f}, {0.0f, 1.0f}, 1.0f},
      {"range, outside", 31, {1.5f}, {0.0f, 1.0f}, 0.0f},
      {"range, NaN gives 0", 31, {kNaN}, {0.0f, 1.0f}, 0.0f},
  };
  for (const Case& c : cases) expectSame(evaluated(scalar(c.kind, c.inputs, c.params)), c.expected, c.what);
}

TEST_F(ZScalarTest, WrongInputCountOutputsZeroAndLeavesTheVector) {
  struct Case {
    int kind;
    int inputs;
  };
  // Kinds 0 and 1 take no input, 2 and 25 take one, 9 takes two and 23 takes three. Kind 9 is
  // tried both one short and one over.
  const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {9, 1}, {9, 3}, {23, 2}, {25, 0}};
  for (const Case& c : cases) {
    // Kind 0 gets the parameter 5, so a node that ignored its stray input would output 5 and not
    // 0.
    ZNode* n = scalar(c.kind, std::vector<float>(c.inputs, 1.0f), std::vector<float>(c.kind == 0 ? 1 : 0, 5.0f));
    // Marker values: 42 shows that evaluate() really writes the 0, and 7 that it leaves the vector
    // alone.
    n->out.scalar = 42.0f;
    n->out.vector[1] = 7.0f;
    EXPECT_EQ(evaluated(n), 0.0f) << "kind " << c.kind << " with " << c.inputs << " inputs";
    EXPECT_EQ(n->out.vector[1], 7.0f);
    EXPECT_EQ(n->out.kind, kOutputScalar);
  }
}

TEST_F(ZScalarTest, ShowTimeComesFromThePlayer) {
  ZPlayer player;
  ZPlayer* previous = gPlayer;
  // The player lives in this stack frame, so gPlayer must be restored before the test returns.
  // EXPECT_EQ carries on after a failure; an ASSERT_EQ would return early and leave gPlayer
  // dangling.
  gPlayer = &player;
  player.showTime = 12.75f;
  ZNode* time = scalar(1, {});
  EXPECT_EQ(evaluated(time), 12.75f);
  // Inputs are evaluated on every evaluation: a sum follows the clock.
  ZNode* later = nodes.create(104);
  later->inputs[later->inputCount++] = time;
  later->params[0]->floatValue = 1.0f;
  player.showTime = 20.0f;
  // Type 104 is kind 14, add constant: 20 + 1 = 21, where a stale input of 12.75 would give 13.75.
  EXPECT_EQ(evaluated(later), 21.0f);
  gPlayer = previous;
}

TEST_F(ZScalarTest, NoiseIsSeededAtEveryEvaluation) {
  buildNoiseTables();
  ZNode* noise = scalar(25, {0.3f}, {17.0f, 2.0f});
  uint32_t state = noiseSeed(17);
  float offset = noiseRandom(state);
  float expected = simplexNoise1(offset * 65536.0f + 2.0 * static_cast<double>(0.3f));
  EXPECT_EQ(evaluated(noise), expected);
  // This repeats only if the generator starts over from the seed; state carried between
  // evaluations would move the offset.
  EXPECT_EQ(evaluated(noise), expected);
  EXPECT_NE(evaluated(scalar(25, {0.3f}, {18.0f, 2.0f})), expected);
}

TEST_F(ZScalarTest, FractalNoiseWithOneOctaveEqualsPlainNoiseAndWithNoneIsZero) {
  buildNoiseTables();
  for (float x : {0.3f, -2.7f, 11.1f}) {
    float plain = evaluated(scalar(25, {x}, {4.0f, 1.5f}));
    // The parameters are seed, frequency, octave count and the two factors that fractalNoise1
    // takes before x.
    EXPECT_EQ(evaluated(scalar(26, {x}, {4.0f, 1.5f, 1.0f, 2.0f, 0.5f})), plain) << x;
    EXPECT_EQ(evaluated(scalar(26, {x}, {4.0f, 1.5f, 0.0f, 2.0f, 0.5f})), 0.0f) << x;
  }
  // The state goes in straight from noiseSeed, with no noiseRandom call first, unlike the plain
  // noise check.
  uint32_t state = noiseSeed(4);
  EXPECT_EQ(evaluated(scalar(26, {0.3f}, {4.0f, 1.5f, 3.0f, 2.0f, 0.5f})),
            fractalNoise1(3, state, 1.5f, 2.0f, 0.5f, 0.3f));
}

TEST_F(ZScalarTest, NoiseMatchesHeldValuesBitForBit) {
  // The offset r * 65536 plus frequency * a0 is formed in double: in float it rounds away.
  buildNoiseTables();
  struct Case {
    int seed;
    float x;
    float expected;
  };
  // Between 32768 and 65536 neighbouring floats are 1/256 apart, so a term such as 1.5 * 0.3 =
  // 0.45 would snap to that grid if the sum were a float.
  const Case cases[] = {
      {0, 0.3f, -0x1.0c1fa2p-2f},   {0, -2.7f, -0x1.f448p-13f},   {17, 0.3f, -0x1.417a1ep-2f},
      {17, 11.1f, -0x1.6e4234p-3f}, {-5, -2.7f, -0x1.41c5ecp-4f}, {-5, 11.1f, -0x1.b385acp-4f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(evaluated(scalar(25, {c.x}, {static_cast<float>(c.seed), 1.5f})), c.expected)
        << c.seed << " at " << c.x;
}

}  // namespace
