#pragma once
// Scalar expression nodes (type ids 90 to 121): one function of time, constants and inputs.

#include <cstdint>

#include "scene/ZNode.h"

class ZScalar : public ZNode {
 public:
  explicit ZScalar(int type) : ZNode(6, type, paramSpecOf(type - 90), kOutputScalar), functionKind(type - 90) {}

  int functionKind;
  uint32_t generatorState = 0;

  // Parameters declared by each function kind (none linkable).
  static const char* paramSpecOf(int kind) {
    switch (kind) {
      case 0: case 7: case 14: case 15: case 16: case 17: case 18:
      case 21: case 22: case 27: case 28:
        return "f";
      case 24: case 31: return "ff";
      case 25: return "if";
      case 26: return "ififf";
    }
    return "";
  }
};
