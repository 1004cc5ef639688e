#pragma once
// Scalar expression nodes (type ids 90 to 121): one function of time, constants and inputs.

#include <cstdint>

#include "scene/ZNode.h"

class ZScalar : public ZNode {
 public:
  explicit ZScalar(int type) : ZNode(6, type, paramSpecOf(type - 90), kOutputScalar), functionKind(type - 90) {}

  void evaluate() override;

  int functionKind;
  uint32_t generatorState = 0;

  // Number of inputs the function kind needs; any other count outputs 0.
  static int inputsOf(int kind) {
    switch (kind) {
      case 0: case 1: return 0;
      case 6: case 9: case 10: case 11: case 12: case 13: case 19: case 20: return 2;
      case 23: return 3;
    }
    return 1;
  }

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
