#pragma once
// Up to ten modulation routes attached to one modulatable parameter of a node.

#include <cstdint>

#include "synth/SynthCommands.h"

class Node;
class NodeGraph;

struct ModulationInput {
  Node* source = nullptr;
  int32_t sourceId = -1;
  float amount = 0.0f;
};

class ParameterModulation {
 public:
  static constexpr int kRouteCount = 10;

  // Sum of every route's source output 0 at sample t, times its amount.
  float modulationAt(int t) const;
  // The finest control resolution among the routed sources (starts at 1 point, step 256).
  void resolution(int& points, int& step) const;
  // Sources of added routes are looked up in `graph`.
  void apply(const ModulationCommand& command, NodeGraph* graph);

  ModulationInput inputs[kRouteCount];
};
