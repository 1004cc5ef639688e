/*
 * Checks the nodes that output a vector or colour: tuples gathered from input scalars, stored
 * constants, and sums of two input vectors. Stub inputs carry a scalar and a vector set
 * independently, so a result shows which of the two was read. Outputs are often filled with a
 * marker value before evaluating, which tells a written zero from an untouched component.
 */
#include "scene/anim/ZTuple.h"

#include <gtest/gtest.h>

#include "support/OwnedNodes.h"

namespace {

// A node with a fixed output scalar and vector.
class ValueNode : public ZNode {
 public:
  ValueNode(float s, float x = 0, float y = 0, float z = 0, float w = 0) : ZNode(6, 90, "", kOutputScalar) {
    out.scalar = s;
    out.vector[0] = x;
    out.vector[1] = y;
    out.vector[2] = z;
    out.vector[3] = w;
  }
};

void expectVector(const ZNode* n, float x, float y, float z, float w) {
  EXPECT_EQ(n->out.vector[0], x);
  EXPECT_EQ(n->out.vector[1], y);
  EXPECT_EQ(n->out.vector[2], z);
  EXPECT_EQ(n->out.vector[3], w);
}

void fill(ZNode* n, float v) {
  for (float& c : n->out.vector) c = v;
}

TEST(ZTuple, GathersInputScalarsAndZeroesTheRest) {
  OwnedNodes nodes;
  for (int type : {75, 80}) {
    ZNode* tuple = nodes.create(type);
    EXPECT_EQ(tuple->out.kind, type == 75 ? kOutputTupleVector : kOutputTupleColor);
    // Without the 9s, a node that wrote nothing could pass the zero check.
    fill(tuple, 9.0f);
    tuple->evaluate();
    expectVector(tuple, 0, 0, 0, 0);

    ValueNode a(1.5f), b(-2.0f), c(3.0f), d(4.0f);
    tuple->inputs[0] = &a;
    tuple->inputs[1] = &b;
    tuple->inputs[2] = &c;
    tuple->inputCount = 3;
    fill(tuple, 9.0f);
    // The tuple writes only its vector, so this scalar must come through unchanged.
    tuple->out.scalar = 6.0f;
    tuple->evaluate();
    expectVector(tuple, 1.5f, -2.0f, 3.0f, 0.0f);
    EXPECT_EQ(tuple->out.scalar, 6.0f);

    tuple->inputs[3] = &d;
    tuple->inputCount = 4;
    tuple->evaluate();
    expectVector(tuple, 1.5f, -2.0f, 3.0f, 4.0f);
  }
}

TEST(ZTuple, MoreThanFourInputsKeepTheFirstFour) {
  OwnedNodes nodes;
  ZNode* tuple = nodes.create(75);
  ValueNode v[6] = {ValueNode(1), ValueNode(2), ValueNode(3), ValueNode(4), ValueNode(5), ValueNode(6)};
  // The fifth and sixth inputs are ignored rather than treated as a wrong count, unlike in the
  // scalar nodes.
  for (ValueNode& n : v) tuple->inputs[tuple->inputCount++] = &n;
  tuple->out.textureName = 77;
  tuple->evaluate();
  expectVector(tuple, 1, 2, 3, 4);
  EXPECT_EQ(tuple->out.textureName, 77u);
}

TEST(ZVectorNode, ConstantsOutputTheirStoredValueOnlyWithoutInputs) {
  OwnedNodes nodes;
  ZNode* vec = nodes.create(76);
  ZNode* colour = nodes.create(81);
  ASSERT_EQ(vec->params[0]->kind, kParamVector);
  ASSERT_EQ(colour->params[0]->kind, kParamColor);
  // The vector constant has three components, so its fourth output is 0; the colour uses all four.
  for (int k = 0; k < 3; ++k) vec->params[0]->vectorValue[k] = static_cast<float>(k + 1);
  for (int k = 0; k < 4; ++k) colour->params[0]->vectorValue[k] = 0.25f * static_cast<float>(k);
  vec->evaluate();
  colour->evaluate();
  expectVector(vec, 1, 2, 3, 0);
  expectVector(colour, 0, 0.25f, 0.5f, 0.75f);

  // One input is enough to turn the output to zero: neither the stored 1, 2, 3 nor the input's 5s
  // appear.
  ValueNode above(5, 5, 5, 5, 5);
  vec->inputs[vec->inputCount++] = &above;
  vec->evaluate();
  expectVector(vec, 0, 0, 0, 0);
}

TEST(ZVectorNode, SumAddsTwoInputVectorsAndNeedsExactlyTwo) {
  OwnedNodes nodes;
  for (int type : {77, 82}) {
    ZNode* sum = nodes.create(type);
    EXPECT_EQ(sum->group, 9);
    // The first argument is the scalar, left at 0 because the sum reads vectors: 1 + 0.5, 2 - 2, 3
    // + 10 and 4 + 0.25.
    ValueNode a(0, 1, 2, 3, 4), b(0, 0.5f, -2, 10, 0.25f);
    sum->inputs[sum->inputCount++] = &a;
    fill(sum, 9.0f);
    sum->evaluate();
    // With one input the sum gives zeros instead of passing that input through.
    expectVector(sum, 0, 0, 0, 0);
    sum->inputs[sum->inputCount++] = &b;
    sum->evaluate();
    expectVector(sum, 1.5f, 0, 13, 4.25f);
  }
}

}  // namespace
