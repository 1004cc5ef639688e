#pragma once
// Structural nodes: pass-through, function, call, cache and conditional.

#include "scene/NodeBases.h"

// Stands for its first input; evaluated directly it forwards that input's output record.
class ZPass : public ZStructuralNode {
 public:
  ZPass() : ZStructuralNode(0, 0, "") {}
  void evaluate() override;
};

// A named sub-graph: evaluating it runs its inputs in order. Calls stand for its first input.
class ZFunction : public ZStructuralNode {
 public:
  ZFunction() : ZStructuralNode(0, 1, "t") {}
  void evaluate() override;
};

// Parameter 0 links the function; evaluating the call evaluates the function.
class ZCall : public ZStructuralNode {
 public:
  ZCall() : ZStructuralNode(0, 2, "L") {}
  void evaluate() override;
};

// Remembers its first input's output record: type 3 computes once (at precalc), type 4 once per frame.
// A cached texture set stays pinned until the cache recomputes.
class ZCache : public ZStructuralNode {
 public:
  explicit ZCache(int type) : ZStructuralNode(0, type, "") {}
  void evaluate() override;
  void precalc() override;

  bool dirty = true;
  int lastFrame = -1;
};

// Inputs: condition, then-branch, else-branch. A condition of exactly zero picks the else-branch;
// render is forwarded to the chosen branch.
class ZIf : public ZStructuralNode {
 public:
  ZIf() : ZStructuralNode(0, 5, "") {}
  void evaluate() override;
  void render() override;

  bool renderMode = false;
};
