#pragma once
// A fixed table of node slots processed in slot order, with the output slot the owner
// reads and, for pooled graphs, a buffer plan drawn from the owner's pool.

#include <cstdint>
#include <vector>

#include "synth/SynthCommands.h"

class BufferPool;
class Node;

class NodeGraph {
 public:
  NodeGraph(int slotCount, bool pooled, BufferPool* pool);
  ~NodeGraph();
  NodeGraph(const NodeGraph&) = delete;
  NodeGraph& operator=(const NodeGraph&) = delete;

  void process();
  // Processes graphs[0 ... count) (the same slots, in different voices; count <= 4) as each
  // process() would: slot by slot, each slot's nodes together (Node::processTogether).
  static void processTogether(NodeGraph* const* graphs, int count);
  void noteOnAll(int note, int velocity);
  void noteOffAll();
  void updateAll();
  void setSampleRate(float rate);
  void setBlockSize(int frames);
  // id = node index * 1000 + parameter number * 10 (section already removed).
  void setParameter(int id, float value);
  Node* lookup(int id) const;
  Node* outputNode() const;
  float tailTime();
  void markUsed();
  void planBuffers();
  // Graph half of create (private outputs) and connect; `otherGraph` holds the source when given.
  void applyNodeCommand(const NodeCommand& command, NodeGraph* otherGraph);
  // Places a new node, bounds-checked; false (and the node deleted) when the index is out of range.
  bool place(Node* node, int index);
  void clear();

  bool receivesNotes = false;
  bool tracksSounding = false;
  bool tracksGating = false;
  int32_t slotCount;
  int32_t outputIndex = -1;
  std::vector<Node*> slots;
  bool sounding = false;
  bool gated = true;
  bool pooled;
  BufferPool* pool;
  bool processOnlyUsed = true;

 private:
  void refreshSounding();
  void markFrom(Node* node);
  void giveBackOutputs();
};
