/*
 * Builds four-component vectors from scalar inputs, a stored parameter or the sum of two inputs,
 * evaluating the inputs it uses on each call.
 */
#include "scene/anim/ZTuple.h"

void ZTuple::evaluate() {
  // The output vector has four components; inputs beyond the fourth have no slot.
  int used = inputCount < 4 ? inputCount : 4;
  for (int i = 0; i < used; ++i) {
    inputs[i]->evaluate();
    out.vector[i] = inputs[i]->out.scalar;
  }
  for (int i = used; i < 4; ++i) out.vector[i] = 0.0f;
}

void ZVectorNode::evaluate() {
  int needed = variant == 1 ? 0 : 2;
  if (inputCount != needed) {
    for (float& c : out.vector) c = 0.0f;
    return;
  }
  if (variant == 1) {
    paramVector(this, 0, out.vector);
    return;
  }
  inputs[0]->evaluate();
  // Copied because evaluating the second input may run the first again and change its record.
  ZOutput first = inputs[0]->out;
  inputs[1]->evaluate();
  for (int k = 0; k < 4; ++k) out.vector[k] = first.vector[k] + inputs[1]->out.vector[k];
}
