/*
 * Exercises single nodes and small graphs directly, without an Instrument around them. Nodes are
 * placed and connected by hand, then asked for their modulation sums, valid inputs, envelope
 * gating, tail times and control resolution. The modulation tests share a fixture whose sources
 * are processed once in advance; the others build their own graph. Several tests change node
 * fields directly to reach states that the helpers do not set up.
 */
#include "synth/Node.h"

#include <gtest/gtest.h>

#include "SynthTestNodes.h"
#include "synth/NodeGraph.h"
#include "synth/ParameterId.h"
#include "synth/SignalBuffer.h"

namespace {

// A modulation graph holding control sources in slots 1 ... 12.
class ModulationRoutesTest : public ::testing::Test {
 protected:
  // Nothing reads these sources yet, so the used-only filter is turned off before processing.
  // Source i then delivers the constant i, which lets a test tell from a sum which routes
  // contributed.
  void SetUp() override {
    graph.processOnlyUsed = false;
    for (int i = 1; i <= 12; ++i) placeNode(graph, new ControlSource(i, static_cast<float>(i)), 2);
    graph.process();
  }

  // The fixed target 32001 is section 0, slot 32, first modulation slot. A source slot of 3 gives
  // the id 2003000. The replacement id matters only for kModulationReplaceId.
  static ModulationCommand command(int operation, int sourceSlot, float amount, int replacement = 0) {
    ModulationCommand c;
    c.operation = operation;
    c.targetId = 32001;
    c.sourceId = modulationTargetId(2, sourceSlot, 0);
    c.replacementId = replacement;
    c.amount = amount;
    return c;
  }

  NodeGraph graph{16, false, nullptr};
  // Stays outside the graph; modulate() is handed the graph in which to look up the sources.
  ConstantSource target{32, 0.0f};
};

TEST_F(ModulationRoutesTest, AddsUpToTenRoutesAndIgnoresTheEleventh) {
  ParameterModulation& routes = target.parameterModulations[0];
  for (int i = 1; i <= 7; ++i) target.modulate(command(kModulationAdd, i, 1.0f), &graph);
  EXPECT_EQ(routes.inputs[6].source, graph.slots[7]);
  EXPECT_EQ(routes.modulationAt(0), 28.0f);  // 1 + ... + 7

  for (int i = 8; i <= 11; ++i) target.modulate(command(kModulationAdd, i, 1.0f), &graph);
  EXPECT_EQ(routes.inputs[9].source, graph.slots[10]);
  // 1 + ... + 10 is 55; an eleventh route would have made it 66.
  EXPECT_EQ(routes.modulationAt(128), 55.0f);  // slot 11 was not added
}

TEST_F(ModulationRoutesTest, SetAmountRemoveAndReplaceActOnTheMatchingId) {
  ParameterModulation& routes = target.parameterModulations[0];
  target.modulate(command(kModulationAdd, 2, 0.5f), &graph);
  target.modulate(command(kModulationAdd, 3, 1.0f), &graph);
  // Each route adds amount times source value: 0.5 * 2 + 1 * 3.
  EXPECT_EQ(routes.modulationAt(0), 4.0f);

  target.modulate(command(kModulationSetAmount, 2, 2.0f), &graph);
  // The amount is replaced, not added to: 2 * 2 + 3 = 7, where adding would give 8.
  EXPECT_EQ(routes.modulationAt(0), 7.0f);

  target.modulate(command(kModulationReplaceId, 3, 0.0f, 2009000), &graph);
  EXPECT_EQ(routes.inputs[1].sourceId, 2009000);
  EXPECT_EQ(routes.inputs[1].source, graph.slots[3]);  // the source stays
  target.modulate(command(kModulationRemove, 3, 0.0f), &graph);  // id 2003000 is gone
  EXPECT_EQ(routes.modulationAt(0), 7.0f);

  target.modulate(command(kModulationRemove, 2, 0.0f), &graph);
  // Removal frees the entry in place. Source 3 stays in entry 1 and goes on contributing its 3.
  EXPECT_EQ(routes.inputs[0].source, nullptr);
  EXPECT_EQ(routes.inputs[0].sourceId, -1);
  EXPECT_EQ(routes.modulationAt(0), 3.0f);

  // A freed entry is reused by the next add.
  target.modulate(command(kModulationAdd, 5, 1.0f), &graph);
  EXPECT_EQ(routes.inputs[0].source, graph.slots[5]);
}

TEST_F(ModulationRoutesTest, EmptySlotsAndBadTargetsChangeNothing) {
  target.modulate(command(kModulationAdd, 14, 1.0f), &graph);  // empty source slot
  ModulationCommand wrongSlot = command(kModulationAdd, 2, 1.0f);
  wrongSlot.targetId = 32002;  // the node has one modulatable parameter
  target.modulate(wrongSlot, &graph);
  // Modulation slots count from 1, so a last digit of 0 would mean index -1.
  wrongSlot.targetId = 32000;
  target.modulate(wrongSlot, &graph);
  EXPECT_EQ(target.parameterModulations[0].inputs[0].source, nullptr);
}

TEST_F(ModulationRoutesTest, ResolutionFollowsTheFinestSource) {
  int points = 0, step = 0;
  target.modulationResolution(points, step);
  EXPECT_EQ(points, 1);
  EXPECT_EQ(step, 256);

  graph.slots[4]->outputs[0]->setStep(32);
  target.modulate(command(kModulationAdd, 1, 1.0f), &graph);
  target.modulate(command(kModulationAdd, 4, 1.0f), &graph);
  target.modulationResolution(points, step);
  // The finer of the two sources decides: a step of 32 frames gives 256 / 32 = 8 points per block.
  EXPECT_EQ(points, 8);
  EXPECT_EQ(step, 32);
}

TEST(NodeInputTest, InputsFromEqualOrHigherSlotsCountAsUnconnected) {
  NodeGraph graph(33, false, nullptr);
  placeNode(graph, new ConstantSource(2, 1.0f));
  placeNode(graph, new GatePass(5));
  placeNode(graph, new ScalePass(9, 1.0f, 0.25f));
  // The sum in slot 10 reads the pass (input 0) and the gate (input 1).
  placeNode(graph, new SumNode(10));
  connect(graph, 2, 5);
  connect(graph, 2, 9);
  connect(graph, 9, 10, 0);
  connect(graph, 5, 10, 1);
  Node* sum = graph.slots[10];
  EXPECT_TRUE(sum->hasInput(0));
  EXPECT_EQ(sum->inputBuffer(0), graph.slots[9]->outputs[0]);
  // One ungated input is enough to make the sum ungated, although its other input comes through
  // the gate.
  EXPECT_FALSE(sum->isEnvelopeGated());  // the pass carries the ungated source
  EXPECT_EQ(sum->chainTailTime(), 0.25f);

  // Rewire input 0 to a node in a higher slot: it no longer counts anywhere.
  graph.slots[10]->inputs[0] = {graph.slots[9], 0};
  // Only the stored index changes while the node stays in array slot 9, so the checks below depend
  // on nodeIndex.
  graph.slots[9]->nodeIndex = 11;
  // The 0.25 read above is cached, and a negative value marks a cache as empty. Without this reset
  // the last check would still see the old tail.
  for (Node* node : graph.slots)
    if (node) node->tailCache = -1.0f;
  EXPECT_FALSE(sum->hasInput(0));
  EXPECT_EQ(sum->inputBuffer(0), nullptr);
  EXPECT_TRUE(sum->isEnvelopeGated());
  EXPECT_EQ(sum->chainTailTime(), 0.0f);

  // The same slot does not count either.
  graph.slots[9]->nodeIndex = 10;
  EXPECT_FALSE(sum->hasInput(0));
}

// Tails add up along the chain: 0.5 + 2 = 2.5. A repeated query must not ask the nodes again, so a
// changed tail shows only after the caches are reset.
TEST(NodeTailTest, ChainTailTimeIsCachedUntilReset) {
  NodeGraph graph(33, false, nullptr);
  placeNode(graph, new ConstantSource(0, 1.0f));
  auto* delay = static_cast<ScalePass*>(placeNode(graph, new ScalePass(3, 1.0f, 0.5f)));
  auto* reverb = static_cast<ScalePass*>(placeNode(graph, new ScalePass(7, 1.0f, 2.0f)));
  connect(graph, 0, 3);
  connect(graph, 3, 7);
  EXPECT_EQ(reverb->chainTailTime(), 2.5f);
  EXPECT_EQ(reverb->chainTailTime(), 2.5f);
  EXPECT_EQ(delay->tailCalls, 1);
  delay->ownTail = 1.0f;
  EXPECT_EQ(reverb->chainTailTime(), 2.5f);  // still cached
  // tailTime() starts from the output node, so it has to be chosen first. The new sum is 1 + 2.
  graph.outputIndex = 7;
  EXPECT_EQ(graph.tailTime(), 3.0f);  // the graph resets the caches
}

TEST(NodeControlTest, ControlResolutionFollowsTheFastestInput) {
  NodeGraph graph(16, false, nullptr);
  Node* slow = placeNode(graph, new ControlSource(0, 1.0f), 2);
  Node* fast = placeNode(graph, new ControlSource(1, 1.0f), 2);
  Node* node = placeNode(graph, new ScalePass(5), 2);
  connect(graph, 0, 5, 0);
  node->inputs[1] = {fast, 0};
  node->inputCount = 2;
  slow->bandwidth = 100.0f;
  fast->bandwidth = 1000.0f;
  // A leftover value, set so that the reset to zero can be seen.
  node->outputs[0]->endValue = 9.0f;

  // The first argument limits how many inputs are considered. At a bandwidth of 100 a point would
  // last 441 samples, which is longer than the block.
  node->controlResolution(1, 0);  // only the slow input is looked at
  EXPECT_EQ(node->bandwidth, 100.0f);
  // Never fewer than one point per block.
  EXPECT_EQ(node->outputs[0]->step, 256);
  EXPECT_EQ(node->outputs[0]->endValue, 0.0f);

  node->controlResolution(2, 0);
  EXPECT_EQ(node->bandwidth, 1000.0f);
  EXPECT_EQ(node->outputs[0]->step, 32);  // 44.1 samples per point, floored to a power of two

  // A second argument of 1 doubles the bandwidth: 44100 / 2000 is 22.05 samples per point, floored
  // to 16.
  node->controlResolution(2, 1);
  EXPECT_EQ(node->bandwidth, 2000.0f);
  EXPECT_EQ(node->outputs[0]->step, 16);
}

}  // namespace
