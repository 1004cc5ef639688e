#pragma once
// Vector-producing nodes: tuples of scalar inputs, constant vectors and colours, vector sums.

#include "scene/ZNode.h"

// 75 vector tuple (group 8, output kind 4), 80 colour tuple (group 9, output kind 5).
class ZTuple : public ZNode {
 public:
  explicit ZTuple(int type)
      : ZNode(type == 75 ? 8 : 9, type, "", type == 75 ? kOutputTupleVector : kOutputTupleColor) {}

  // Components 0..3 take the output scalars of the inputs in order, the rest are 0.
  void evaluate() override;
};

// 76 constant vector, 81 constant colour (variant 1); 77 and 82 sums (variant 2).
class ZVectorNode : public ZNode {
 public:
  explicit ZVectorNode(int type)
      : ZNode(type == 76 ? 8 : 9, type, type == 76 ? "v" : (type == 81 ? "c" : ""), kOutputScalar),
        variant(type == 76 || type == 81 ? 1 : 2) {}

  // Constant: the stored vector; sum: the two inputs' vectors added. Zero on a wrong input count.
  void evaluate() override;

  int variant;
};
