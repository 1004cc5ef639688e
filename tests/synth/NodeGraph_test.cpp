/*
 * Exercises a node graph without an instrument around it: which buffers its nodes get, which nodes
 * run, and how the gated and sounding flags follow from the wiring. Nodes are placed first and
 * connected afterwards, because a connection that names an empty slot is ignored. Connecting also
 * settles the buffers and the gated flag, so the tests read them straight away and call process
 * only when they need audio or the sounding state. Buffers come from a shared pool whose total and
 * free counts reveal reuse and leaks.
 */
#include "synth/NodeGraph.h"

#include <gtest/gtest.h>

#include "SynthTestNodes.h"
#include "synth/BufferPool.h"
#include "synth/SignalBuffer.h"

namespace {

// A graph set up like a voice audio graph: 33 slots, output 32, pooled.
class PooledGraphTest : public ::testing::Test {
 protected:
  // The pool is initialised before a test connects anything, since that is when buffers are taken
  // from it.
  PooledGraphTest() {
    pool.init(2, 256);
    graph.outputIndex = 32;
    graph.receivesNotes = true;
    graph.tracksSounding = true;
    graph.tracksGating = true;
  }

  // Returns the node with its concrete type, so tests can read members such as processCount
  // without a cast.
  template <typename T>
  T* add(T* node) {
    placeNode(graph, node);
    return node;
  }

  // Declared before the graph, which holds a pointer to it: members are destroyed in reverse
  // order, so the pool outlives the graph.
  BufferPool pool;
  NodeGraph graph{33, true, &pool};
};

TEST_F(PooledGraphTest, InPlaceChainSharesOneBuffer) {
  Node* source = add(new ConstantSource(0, 1.0f));
  Node* a = add(new ScalePass(4, 2.0f));
  Node* b = add(new ScalePass(8, 3.0f));
  Node* out = add(new ScalePass(32, 0.5f));
  connect(graph, 0, 4);
  connect(graph, 4, 8);
  connect(graph, 8, 32);

  EXPECT_EQ(a->outputs[0], source->outputs[0]);
  EXPECT_EQ(b->outputs[0], source->outputs[0]);
  EXPECT_EQ(out->outputs[0], source->outputs[0]);
  EXPECT_EQ(pool.totalCount, 1);
  EXPECT_EQ(pool.freeCount, 1);  // the output block goes back at once

  graph.process();
  // 1 * 2 * 3 * 0.5 = 3, with each node overwriting the buffer it has just read.
  EXPECT_EQ(out->outputs[0]->channel[1][200], 3.0f);
}

TEST_F(PooledGraphTest, FanOutKeepsABufferUntilItsLastReader) {
  Node* source = add(new ConstantSource(0, 1.0f));
  Node* doubled = add(new ScalePass(4, 2.0f));
  Node* tripled = add(new ScalePass(8, 3.0f));
  Node* sum = add(new SumNode(32));
  connect(graph, 0, 4);
  connect(graph, 0, 8);
  connect(graph, 4, 32, 0);
  connect(graph, 8, 32, 1);

  EXPECT_NE(doubled->outputs[0], source->outputs[0]);  // the source is still needed by slot 8
  EXPECT_EQ(tripled->outputs[0], source->outputs[0]);  // slot 8 is its last reader
  EXPECT_NE(sum->outputs[0], doubled->outputs[0]);     // a summing node never works in place
  EXPECT_NE(sum->outputs[0], tripled->outputs[0]);

  graph.process();
  // 1 * 2 + 1 * 3 = 5. Had slot 4 worked in place on the source's buffer, slot 8 would have read 2
  // and the sum would be 2 + 6 = 8.
  EXPECT_EQ(sum->outputs[0]->channel[0][0], 5.0f);
  EXPECT_EQ(sum->outputs[0]->channel[1][255], 5.0f);

  // Re-planning the same graph reuses the same buffers instead of growing the pool.
  const int made = pool.totalCount;
  graph.planBuffers();
  graph.planBuffers();
  EXPECT_EQ(pool.totalCount, made);
  EXPECT_EQ(pool.freeCount, made);
}

TEST_F(PooledGraphTest, GatedOnlyWhenEverySourcePassesAnEnvelope) {
  add(new ConstantSource(0, 1.0f));
  add(new ScalePass(4));  // filter
  add(new GatePass(8));   // amplitude envelope
  add(new SumNode(32));   // mixer
  connect(graph, 0, 4);
  connect(graph, 4, 8);
  connect(graph, 8, 32, 0);
  EXPECT_TRUE(graph.gated);

  // One path around the envelope is enough to clear the flag, although the other input is still
  // gated.
  connect(graph, 0, 32, 1);  // the oscillator also goes straight to the mixer
  EXPECT_FALSE(graph.gated);
}

TEST_F(PooledGraphTest, SoundingFollowsTheOutputNode) {
  auto* gate = add(new GatePass(8));
  add(new ConstantSource(0, 1.0f));
  add(new ScalePass(32));
  connect(graph, 0, 8);
  connect(graph, 8, 32);
  graph.noteOnAll(60, 100);
  EXPECT_TRUE(graph.sounding);
  graph.noteOffAll();
  EXPECT_TRUE(gate->released);
  // The flag is checked after the block that follows the release, because process brings it up to
  // date from the output node.
  graph.process();
  EXPECT_FALSE(graph.sounding);
}

TEST_F(PooledGraphTest, UnreachableNodesAreNotProcessedInAudioGraphs) {
  auto* used = add(new ConstantSource(0, 1.0f));
  auto* unused = add(new ConstantSource(5, 1.0f));
  add(new ScalePass(32));
  connect(graph, 0, 32);
  graph.process();
  EXPECT_EQ(used->processCount, 1);
  EXPECT_EQ(unused->processCount, 0);
  EXPECT_FALSE(unused->inUse);

  NodeGraph modulation(32, false, nullptr);
  // With this switch off, a node runs even though nothing reads it, as modulators need when their
  // readers are outside the graph.
  modulation.processOnlyUsed = false;
  auto* lone = new ConstantSource(20, 1.0f);
  placeNode(modulation, lone, 2);
  ASSERT_NE(lone->outputs[0], nullptr);  // private buffer
  modulation.process();
  EXPECT_EQ(lone->processCount, 1);
}

TEST_F(PooledGraphTest, ClearReturnsEveryBuffer) {
  add(new ConstantSource(0, 1.0f));
  add(new ConstantSource(1, 1.0f));
  add(new SumNode(32));
  connect(graph, 0, 32, 0);
  connect(graph, 1, 32, 1);
  // Two sources must be held at once and a summing node cannot reuse either buffer, which makes
  // three.
  ASSERT_GE(pool.totalCount, 3);
  graph.clear();
  EXPECT_EQ(pool.freeCount, pool.totalCount);
  for (Node* node : graph.slots) EXPECT_EQ(node, nullptr);
}

TEST(NodeGraphTest, EmptyGraphAndOutOfRangeCommands) {
  BufferPool pool;
  pool.init(2, 256);
  NodeGraph graph(30, true, &pool);
  graph.outputIndex = 29;
  graph.tracksSounding = true;
  // With nothing in the output slot the graph must still process, and reports no sound and no
  // tail.
  graph.process();
  EXPECT_FALSE(graph.sounding);
  EXPECT_EQ(graph.tailTime(), 0.0f);

  placeNode(graph, new ConstantSource(3, 1.0f));
  // The arguments are section, source slot, output, target slot and input. Each entry breaks one
  // of them and must be dropped without touching memory outside the tables.
  const NodeCommand bad[] = {
      connectCommand(1, 3, 0, 40, 0),   // target beyond the table
      connectCommand(1, 3, 0, 7, 0),    // empty target slot
      connectCommand(1, 12, 0, 3, 0),   // empty source slot
      connectCommand(1, -1, 0, 3, 0),   // negative source
      connectCommand(1, 3, 1, 3, 0),    // the source has one output
      connectCommand(1, 3, 0, 3, 4),    // inputs are 0 to 3
  };
  for (const NodeCommand& command : bad) graph.applyNodeCommand(command, nullptr);
  // Most of these commands name slot 3 as source, so accepting one would have raised its consumer
  // count.
  EXPECT_EQ(graph.slots[3]->consumerCounts[0], 0);
  // A table of 30 slots ends at 29, so slot 30 is refused.
  EXPECT_FALSE(graph.place(new ConstantSource(30, 1.0f), 30));
  graph.setParameter(99000, 1.0f);  // no such slot
  EXPECT_EQ(graph.lookup(2050000), nullptr);
}

TEST(NodeGraphTest, SetParameterAddressesSlotAndNumber) {
  NodeGraph graph(16, false, nullptr);
  auto* node = new ConstantSource(15, 0.0f);
  placeNode(graph, node, 2);
  graph.setParameter(15030, 0.75f);
  EXPECT_EQ(node->lastParameter, 3);
  EXPECT_EQ(node->lastValue, 0.75f);
  // The lookup skips the section digits: 2015000 finds slot 15 of whichever graph is asked.
  EXPECT_EQ(graph.lookup(2015000), node);
}

}  // namespace
