#pragma once
// Structural nodes: pass-through, function, call, cache and conditional.

#include "scene/NodeBases.h"

class ZPass : public ZStructuralNode {
 public:
  ZPass() : ZStructuralNode(0, 0, "") {}
};

class ZFunction : public ZStructuralNode {
 public:
  ZFunction() : ZStructuralNode(0, 1, "t") {}
};

class ZCall : public ZStructuralNode {
 public:
  ZCall() : ZStructuralNode(0, 2, "L") {}
};

// Type 3 computes once (at precalc), type 4 once per frame.
class ZCache : public ZStructuralNode {
 public:
  explicit ZCache(int type) : ZStructuralNode(0, type, "") {}
  bool dirty = true;
  int lastFrame = -1;
};

class ZIf : public ZStructuralNode {
 public:
  ZIf() : ZStructuralNode(0, 5, "") {}
  bool renderMode = false;
};
