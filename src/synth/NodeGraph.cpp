/*
 * Runs a fixed row of node slots in ascending order, which works as a schedule because a node
 * reads only sources in lower slots. Commands wire the nodes; each accepted connection then marks
 * the nodes that the output depends on and, in a pooled graph, assigns the output buffers anew.
 * Rendering relies on that plan: buffers are shared between nodes whose signals are not needed at
 * the same time, so the slot order of planning and of processing must match. The graph owns the
 * nodes placed in it.
 */
#include "synth/NodeGraph.h"

#include <algorithm>
#include <typeinfo>

#include "synth/BufferPool.h"
#include "synth/Node.h"
#include "synth/ParameterId.h"
#include "synth/SignalBuffer.h"

namespace {

// The voice sum keeps the private buffer it makes for itself.
constexpr int kVoiceMixType = 4;

}  // namespace

NodeGraph::NodeGraph(int slotCount, bool pooled, BufferPool* pool)
    : slotCount(slotCount), slots(slotCount, nullptr), pooled(pooled), pool(pool) {}

NodeGraph::~NodeGraph() { clear(); }

void NodeGraph::process() {
  for (Node* node : slots)
    if (node && (node->inUse || !processOnlyUsed)) node->process();
  if (tracksSounding) refreshSounding();
}

// Advances all graphs one slot at a time, so every graph still sees its own nodes in slot order.
// count must not exceed 4, the size of nodes.
void NodeGraph::processTogether(NodeGraph* const* graphs, int count) {
  int slots = 0;
  for (int g = 0; g < count; ++g) slots = std::max(slots, graphs[g]->slotCount);
  for (int i = 0; i < slots; ++i) {
    Node* nodes[4];
    int running = 0;
    bool alike = true;
    for (int g = 0; g < count; ++g) {
      const NodeGraph& graph = *graphs[g];
      Node* node = i < graph.slotCount ? graph.slots[i] : nullptr;
      if (node && (node->inUse || !graph.processOnlyUsed)) {
        nodes[running++] = node;
        alike = alike && typeid(*node) == typeid(*nodes[0]);
      }
    }
    // Nodes run jointly only if every graph has a running node of the same dynamic type in this
    // slot. With three of four graphs running one here, those three are processed singly.
    if (running == count && alike)
      nodes[0]->processTogether(nodes, count);
    else
      for (int k = 0; k < running; ++k) nodes[k]->process();
  }
  for (int g = 0; g < count; ++g)
    if (graphs[g]->tracksSounding) graphs[g]->refreshSounding();
}

// Memos are cleared first because a true one would answer for the previous block. The question
// then travels from the output node down through its sources; a graph without an output node is
// silent.
void NodeGraph::refreshSounding() {
  for (Node* node : slots)
    if (node) node->soundingMemo = false;
  Node* output = outputNode();
  sounding = output ? output->isSounding(true) : false;
}

void NodeGraph::noteOnAll(int note, int velocity) {
  if (!receivesNotes) return;
  for (Node* node : slots)
    if (node) node->noteOn(note, velocity);
  if (tracksSounding) refreshSounding();
}

// Unlike noteOnAll(), this does not depend on receivesNotes.
void NodeGraph::noteOffAll() {
  for (Node* node : slots)
    if (node) node->noteOff();
}

void NodeGraph::updateAll() {
  for (Node* node : slots)
    if (node) node->update();
}

void NodeGraph::setSampleRate(float rate) {
  for (Node* node : slots)
    if (node) node->setSampleRate(rate);
}

void NodeGraph::setBlockSize(int frames) {
  for (Node* node : slots)
    if (node) node->setBlockSize(frames);
}

void NodeGraph::setParameter(int id, float value) {
  int slot = nodeOf(id);
  if (slot < 0 || slot >= slotCount || !slots[slot]) return;
  slots[slot]->setParameter(parameterOf(id), value);
}

Node* NodeGraph::lookup(int id) const {
  int slot = nodeOf(id);
  if (slot < 0 || slot >= slotCount) return nullptr;
  return slots[slot];
}

Node* NodeGraph::outputNode() const {
  if (outputIndex < 0 || outputIndex >= slotCount) return nullptr;
  return slots[outputIndex];
}

// Clears the cached tails first, since chainTailTime() returns any cached value that is not
// negative, even after the wiring or a parameter has changed.
float NodeGraph::tailTime() {
  for (Node* node : slots)
    if (node) node->tailCache = -1.0f;
  Node* output = outputNode();
  return output ? output->chainTailTime() : 0.0f;
}

// inUse doubles as the visited mark, so a source shared by several nodes is followed once.
void NodeGraph::markFrom(Node* node) {
  if (node->inUse) return;
  node->inUse = true;
  for (int i = 0; i < node->inputCount; ++i)
    if (node->hasInput(i)) markFrom(node->inputs[i].source);
}

void NodeGraph::markUsed() {
  if (!tracksSounding) return;
  for (Node* node : slots)
    if (node) node->inUse = false;
  if (Node* output = outputNode()) markFrom(output);
  refreshSounding();
}

// Returns the buffers of the previous plan. Counts may be left over, as nodes not in use release
// nothing, so each is forced to 1 and one release() suffices. Several nodes may point at the same
// reused buffer; holds() skips it once it is back in the pool. Private buffers have a different
// pool value and are left alone.
void NodeGraph::giveBackOutputs() {
  for (Node* node : slots) {
    if (!node) continue;
    for (int j = 0; j < node->outputCount; ++j) {
      SignalBuffer* buffer = node->outputs[j];
      if (!buffer || buffer->pool != pool || pool->holds(buffer)) continue;
      buffer->refCount = 1;
      buffer->release();
    }
  }
}

// Plays through one block in slot order without rendering: each used node releases its inputs and
// takes its outputs, so a buffer can be taken again once its last counted consumer has released
// it. It needs current inUse marks, hence markUsed() runs before it.
void NodeGraph::planBuffers() {
  if (!pooled) return;
  giveBackOutputs();
  auto releaseInputs = [](Node* node) {
    for (int k = 0; k < node->inputCount; ++k)
      if (SignalBuffer* input = node->inputBuffer(k)) input->release();
  };
  for (Node* node : slots) {
    if (!node || !node->inUse) continue;
    // Releasing first lets the node receive an input's buffer as its output and work in place. A
    // node that still reads its inputs while writing needs the later release below, which keeps
    // the buffers apart.
    if (node->releaseInputsFirst) releaseInputs(node);
    if (node->typeCode != kVoiceMixType) {
      for (int j = 0; j < node->outputCount; ++j) {
        node->outputs[j] = pool->take();
        node->outputs[j]->refCount = node->consumerCounts[j];
      }
    }
    if (!node->releaseInputsFirst) releaseInputs(node);
  }
  // Released only after the loop, so no node of this plan can be given the output's buffers.
  if (Node* output = outputNode())
    for (int j = 0; j < output->outputCount; ++j)
      if (output->outputs[j]) output->outputs[j]->release();
}

void NodeGraph::applyNodeCommand(const NodeCommand& command, NodeGraph* otherGraph) {
  if (command.action == kActionCreate) {
    if (pooled || command.index < 0 || command.index >= slotCount) return;
    Node* node = slots[command.index];
    if (!node) return;
    for (int j = 0; j < node->outputCount; ++j) {
      if (node->outputs[j]) continue;
      node->outputs[j] = new SignalBuffer();
      node->outputs[j]->init(2, 256);
    }
    return;
  }
  if (command.action != kActionConnect) return;
  // index refers to the source's graph and targetIndex to this one, so a node here can read a node
  // of another graph.
  NodeGraph* sourceGraph = otherGraph ? otherGraph : this;
  if (command.index < 0 || command.index >= sourceGraph->slotCount) return;
  if (command.targetIndex < 0 || command.targetIndex >= slotCount) return;
  Node* source = sourceGraph->slots[command.index];
  Node* target = slots[command.targetIndex];
  if (!source || !target) return;
  if (command.targetInput < 0 || command.targetInput >= Node::kMaxPorts) return;
  if (command.sourceOutput < 0 || command.sourceOutput >= source->outputCount) return;
  target->inputs[command.targetInput] = {source, command.sourceOutput};
  source->consumerCounts[command.sourceOutput] += 1;
  if (tracksGating) {
    Node* output = outputNode();
    gated = output ? output->isEnvelopeGated() : true;
  }
  markUsed();
  planBuffers();
}

// Takes ownership of node in either case: a bad index deletes it, and the caller must not use the
// pointer after false.
bool NodeGraph::place(Node* node, int index) {
  if (index < 0 || index >= slotCount) {
    delete node;
    return false;
  }
  // An earlier occupant stays allocated: other nodes may still read it.
  slots[index] = node;
  return true;
}

void NodeGraph::clear() {
  // Must come before the deletes, because the buffers are found through the nodes. A pooled graph
  // therefore needs its pool alive until it has been cleared or destroyed.
  if (pooled) giveBackOutputs();
  for (Node*& node : slots) {
    delete node;
    node = nullptr;
  }
}
