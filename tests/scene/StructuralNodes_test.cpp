/*
 * Checks the nodes that steer evaluation rather than draw: a branch, a cache, a pass-through, and
 * a call to a function node. Probe nodes serve as inputs; they count their evaluations and output
 * a preset record, so a test can tell both what was evaluated and whose result was passed on. The
 * cache tests also advance the frame number of a player of their own, because a per-frame cache
 * recomputes when that number changes.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "app/ZPlayer.h"
#include "gpu/RenderTarget.h"
#include "scene/SceneFixtures.h"
#include "scene/StructuralNodes.h"

namespace {

void addInput(ZNode& node, ZNode* input) { node.inputs[node.inputCount++] = input; }

// Input order gives the roles: condition, then, else. The branches output 1 and 2, so the node's
// scalar names the one taken. The node points at sibling members, so a graph must not be copied or
// moved.
struct IfGraph {
  ProbeNode condition{kOutputScalar};
  ProbeNode thenBranch{kOutputTexture, 1.0f};
  ProbeNode elseBranch{kOutputTexture, 2.0f};
  ZIf node;
  IfGraph(float value) {
    condition.preset.scalar = value;
    addInput(node, &condition);
    addInput(node, &thenBranch);
    addInput(node, &elseBranch);
  }
};

// Negative zero compares equal to zero and picks else. NaN compares unequal to everything, zero
// included, and picks then.
TEST(ZIfTest, ConditionZeroPicksElseAnythingElseThen) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float condition;
    bool then;
  } cases[] = {{0.0f, false}, {-0.0f, false}, {0.5f, true}, {-1.0f, true}, {nan, true}};
  for (const auto& c : cases) {
    IfGraph g(c.condition);
    g.node.evaluate();
    ProbeNode& chosen = c.then ? g.thenBranch : g.elseBranch;
    ProbeNode& other = c.then ? g.elseBranch : g.thenBranch;
    EXPECT_EQ(chosen.evaluations, 1) << c.condition;
    EXPECT_EQ(other.evaluations, 0) << c.condition;
    EXPECT_EQ(g.node.out.scalar, chosen.preset.scalar) << c.condition;
    EXPECT_EQ(g.node.out.kind, kOutputTexture);
  }
}

TEST(ZIfTest, RenderIsForwardedOnlyWhenReachedThroughRender) {
  IfGraph g(1.0f);
  g.node.evaluate();
  EXPECT_EQ(g.thenBranch.renders, 0);
  g.node.render();
  EXPECT_EQ(g.thenBranch.renders, 1);
  // One evaluation came from evaluate() and one from render(), as the probe's render() evaluates
  // too.
  EXPECT_EQ(g.thenBranch.evaluations, 2);
  EXPECT_FALSE(g.node.renderMode);
}

TEST(ZIfTest, MismatchedKindsOrMissingInputsDrawNothing) {
  IfGraph mismatched(1.0f);
  // The kind is changed in out, not in preset, because the node has to reject the graph before
  // evaluating any input; a preset would reach out too late.
  mismatched.elseBranch.out.kind = kOutputScalar;
  IfGraph vectorCondition(1.0f);
  vectorCondition.condition.out.kind = kOutputTupleVector;
  IfGraph twoInputs(1.0f);
  twoInputs.node.inputCount = 2;
  for (IfGraph* g : {&mismatched, &vectorCondition, &twoInputs}) {
    g->node.out.kind = kOutputTexture;
    g->node.out.scalar = 9.0f;
    g->node.render();
    EXPECT_EQ(g->node.out.kind, kOutputNone);
    EXPECT_EQ(g->node.out.scalar, 0.0f);
    EXPECT_EQ(g->condition.evaluations + g->thenBranch.evaluations + g->elseBranch.evaluations, 0);
  }
}

class ZCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = gPlayer;
    // Caches read the frame number through this global, so it points at a player the test controls
    // until TearDown puts the old one back.
    gPlayer = &player;
  }
  void TearDown() override { gPlayer = saved; }
  ZPlayer player;
  ZPlayer* saved = nullptr;
};

TEST_F(ZCacheTest, PerFrameCacheEvaluatesItsInputOncePerFrame) {
  ProbeNode input(kOutputScalar, 5.0f);
  ZCache cache(4);
  addInput(cache, &input);
  cache.precalc();
  EXPECT_EQ(input.evaluations, 0);
  for (int i = 0; i < 3; ++i) cache.evaluate();
  EXPECT_EQ(input.evaluations, 1);
  EXPECT_EQ(cache.out.scalar, 5.0f);
  player.frameNumber = 1;
  input.preset.scalar = 6.0f;
  // Three calls in the new frame add a single evaluation, the first one; the other two reuse its
  // record.
  for (int i = 0; i < 3; ++i) cache.evaluate();
  EXPECT_EQ(input.evaluations, 2);
  EXPECT_EQ(cache.out.scalar, 6.0f);
}

TEST_F(ZCacheTest, OnceCacheComputesAtPrecalcOnly) {
  ProbeNode input(kOutputScalar, 5.0f);
  ZCache cache(3);
  addInput(cache, &input);
  cache.precalc();
  EXPECT_EQ(input.evaluations, 1);
  input.preset.scalar = 6.0f;
  // The frame number and the preset both change, yet the result stays 5: this kind of cache
  // ignores frames after precalc.
  for (int frame = 1; frame < 4; ++frame) {
    player.frameNumber = frame;
    cache.evaluate();
  }
  EXPECT_EQ(input.evaluations, 1);
  EXPECT_EQ(cache.out.scalar, 5.0f);
}

TEST_F(ZCacheTest, CachedTextureStaysPinnedUntilRecomputed) {
  TextureSetPool pool;
  TextureSet first, second;
  // Each set knows its pool, so that dropping the last pin can hand it back. Here count is the
  // number of pins, which moves from first to second as the cached texture changes.
  first.pool = second.pool = &pool;
  pool.freeStack = {&second, &first};
  ProbeNode input(kOutputTexture);
  input.preset.texture = &first;
  ZCache cache(4);
  addInput(cache, &input);

  cache.evaluate();
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(cache.out.texture, &first);
  player.frameNumber = 1;
  input.preset.texture = &second;
  cache.evaluate();
  EXPECT_EQ(first.count, 0);
  EXPECT_EQ(second.count, 1);
  player.frameNumber = 2;
  // The new record carries no texture, so recomputing has to release the old pin without taking
  // another.
  input.preset = ZOutput();
  input.preset.kind = kOutputScalar;
  cache.evaluate();
  EXPECT_EQ(second.count, 0);
}

TEST_F(ZCacheTest, CacheWithoutInputClearsItsRecord) {
  ZCache cache(4);
  // Leftover values are planted here, because a fresh record could not show that evaluation clears
  // it.
  cache.out.kind = kOutputScalar;
  cache.out.scalar = 3.0f;
  cache.evaluate();
  EXPECT_EQ(cache.out.kind, kOutputNone);
  EXPECT_EQ(cache.out.scalar, 0.0f);
}

TEST(ZPassTest, ForwardsFirstInputOrClears) {
  ProbeNode input(kOutputTupleColor, 2.0f);
  // A vector component is checked besides the kind, to show that more of the record than its
  // scalar is passed on.
  input.preset.vector[2] = 0.5f;
  ZPass pass;
  addInput(pass, &input);
  pass.evaluate();
  EXPECT_EQ(pass.out.kind, kOutputTupleColor);
  EXPECT_EQ(pass.out.vector[2], 0.5f);
  ZPass empty;
  empty.out.kind = kOutputScalar;
  empty.evaluate();
  EXPECT_EQ(empty.out.kind, kOutputNone);
}

TEST(ZFunctionTest, CallEvaluatesEveryInputOfItsFunctionInOrder) {
  std::vector<ProbeNode*> log;
  ProbeNode a(kOutputScalar, 1.0f, &log), b(kOutputScalar, 2.0f, &log);
  ZFunction function;
  addInput(function, &a);
  addInput(function, &b);
  ZCall call;
  call.params[0]->function = &function;
  call.evaluate();
  EXPECT_EQ(log, (std::vector<ProbeNode*>{&a, &b}));
  EXPECT_EQ(call.out.kind, kOutputNone);
  // Used as a reference, the call stands only for the first input.
  EXPECT_EQ(resolve(&call), &a);
  // With no function set, evaluating the call does nothing, so the log keeps its two entries.
  ZCall unlinked;
  unlinked.evaluate();
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
