/*
 * Checks the matrices of transform nodes by attaching a probe below a node, evaluating the node
 * and reading the model matrix the probe saw. The probe has to record during the evaluation,
 * because the node pops its matrix before it returns. A helper applies the recorded matrix to a
 * point, so many expectations are plain coordinates; the tests of rounding and of the restored
 * stack compare whole matrices instead. The fixture's context shows whether the stack depth came
 * back to 0.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "factories/SceneNodeFactory.h"
#include "gpu/MatrixProbe.h"
#include "render/Transforms.h"

namespace {

class TransformTest : public MatrixContextTest {};

// Where the model matrix seen below the node puts `point`.
Vec4 transformed(ZNode* node, Vec4 point) {
  MatrixProbe probe;
  attach(node, &probe);
  node->evaluate();
  EXPECT_EQ(probe.seen.size(), 1u);
  EXPECT_EQ(probe.seen[0].depth[kMatrixModel], 1);
  return applyToPoint(probe.seen[0].model, point.x, point.y, point.z);
}

TEST_F(TransformTest, EachTypeMovesThePointAsItsMatrixSays) {
  struct Case {
    int type;
    std::vector<float> params;
    Vec4 expected;  // image of (1, 2, 3)
  };
  // The coordinates 1, 2 and 3 differ, so a swapped axis or sign shows. A quarter turn about x
  // (type 15) maps (x, y, z) to (x, -z, y), which takes (1, 2, 3) to (1, -3, 2).
  const std::vector<Case> cases = {
      {10, {1, -2, 4}, {2, 0, 7, 1}},
      {11, {5}, {6, 2, 3, 1}},
      {12, {5}, {1, 7, 3, 1}},
      {13, {5}, {1, 2, 8, 1}},
      {15, {90}, {1, -3, 2, 1}},
      {16, {90}, {3, 2, -1, 1}},
      {17, {90}, {-2, 1, 3, 1}},
      {18, {2}, {2, 4, 6, 1}},
      {19, {2, 3, -1}, {2, 6, -3, 1}},
      {20, {2}, {2, 2, 3, 1}},
      {21, {2}, {1, 4, 3, 1}},
      {22, {2}, {1, 2, 6, 1}},
  };
  for (const Case& c : cases) {
    ZNode* node = nodes.create(c.type);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->paramCount, static_cast<int>(c.params.size())) << c.type;
    for (size_t i = 0; i < c.params.size(); ++i) node->params[i]->floatValue = c.params[i];
    Vec4 r = transformed(node, {1, 2, 3, 1});
    EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << "type " << c.type;
    EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << "type " << c.type;
    EXPECT_NEAR(r.z, c.expected.z, 1e-5f) << "type " << c.type;
    EXPECT_EQ(context.depth[kMatrixModel], 0) << "type " << c.type;
    EXPECT_EQ(context.matrixMode, kMatrixModel);
  }
}

// With X first, (1, 0, 0) would stay put and Z would then leave it at (0, 1, 0), so the result
// tells the orders apart. The y angle is not set and does not matter, as Z puts the point on the y
// axis.
TEST_F(TransformTest, RotateXYZTurnsAboutZFirst) {
  ZNode* rotate = nodes.create(14);
  rotate->params[0]->floatValue = 90;
  rotate->params[2]->floatValue = 90;
  Vec4 r = transformed(rotate, {1, 0, 0, 1});
  // Z takes (1, 0, 0) to (0, 1, 0), then X takes it to (0, 0, 1).
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 0.0f, 1e-6f);
  EXPECT_NEAR(r.z, 1.0f, 1e-6f);
}

TEST_F(TransformTest, RotateXYZAppliesZThenYThenX) {
  struct Case {
    float x, y, z;
    Vec4 point, expected;
  };
  // The reverse order would fail the first row: X keeps (1, 0, 0), Y takes it to (0, 0, -1) and Z
  // keeps that.
  const Case cases[] = {
      {90, 90, 90, {1, 0, 0, 1}, {0, 0, 1, 1}},   // Z: (0, 1, 0); Y keeps it; X: (0, 0, 1)
      {90, 90, 90, {0, 0, 1, 1}, {1, 0, 0, 1}},   // Z keeps it; Y: (1, 0, 0); X keeps it
      {90, 90, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},    // Y keeps it; X: (0, 0, 1)
      {0, 90, 90, {1, 0, 0, 1}, {0, 1, 0, 1}},    // Z: (0, 1, 0); Y keeps it
      {90, 0, 90, {0, 1, 0, 1}, {-1, 0, 0, 1}},   // Z: (-1, 0, 0); X keeps it
  };
  for (const Case& c : cases) {
    ZNode* rotate = nodes.create(14);
    rotate->params[0]->floatValue = c.x;
    rotate->params[1]->floatValue = c.y;
    rotate->params[2]->floatValue = c.z;
    Vec4 r = transformed(rotate, c.point);
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
    EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
    EXPECT_NEAR(r.z, c.expected.z, 1e-6f);
  }
}

TEST_F(TransformTest, AnglesConvertWithSinglePrecisionPi) {
  // 75 * 3.1415927f / 180 in float is 0x1.4f1a6ep+0; in double, or as 75 * (pi / 180), it
  // rounds to 0x1.4f1a6cp+0, whose cosine differs in the fourth hex digit.
  const float a = 0x1.4f1a6ep+0f;
  const float c = std::cos(a), s = std::sin(a);
  struct Case {
    int type;
    // Indices into the column-major m, where an element is m[column * 4 + row]. For type 15 the
    // sine is in column 1, row 2, so m[6].
    int cosines[2], sine, minusSine;
  };
  const Case cases[] = {{15, {5, 10}, 6, 9}, {16, {0, 10}, 8, 2}, {17, {0, 5}, 1, 4}};
  for (const Case& k : cases) {
    ZNode* rotate = nodes.create(k.type);
    rotate->params[0]->floatValue = 75;
    MatrixProbe probe;
    attach(rotate, &probe);
    rotate->evaluate();
    const Matrix4& m = probe.seen.at(0).model;
    Matrix4 expected = matIdentity();
    expected.m[k.cosines[0]] = c;
    expected.m[k.cosines[1]] = c;
    expected.m[k.sine] = s;
    expected.m[k.minusSine] = -s;
    SCOPED_TRACE(testing::Message() << "type " << k.type);
    expectMatrixEq(m, expected);
  }
  // Pins the cosine to the last bit, so a maths library that rounds differently is told apart from
  // a wrong angle.
  EXPECT_EQ(c, 0x1.0907d6p-2f);
}

TEST_F(TransformTest, NestedTransformsApplyTheInnerOneFirstAndRestoreTheStack) {
  context.stacks[kMatrixModel][0] = matScale(10, 10, 10);
  ZNode* translate = nodes.create(11);
  translate->params[0]->floatValue = 1;
  ZNode* rotate = nodes.create(17);
  rotate->params[0]->floatValue = 90;
  MatrixProbe inner, after;
  attach(translate, rotate);
  // Attached after rotate, so it runs once rotate has popped its matrix and must see the
  // translation alone on the base scale.
  attach(translate, &after);
  attach(rotate, &inner);
  translate->evaluate();

  Vec4 p = applyToPoint(inner.seen.at(0).model, 1, 0, 0);  // rotated to (0, 1, 0), moved, scaled
  EXPECT_NEAR(p.x, 10.0f, 1e-5f);
  EXPECT_NEAR(p.y, 10.0f, 1e-5f);
  EXPECT_EQ(inner.seen[0].depth[kMatrixModel], 2);
  expectMatrixEq(after.seen.at(0).model, matProduct(matScale(10, 10, 10), matTranslation(1, 0, 0)));
  EXPECT_EQ(context.depth[kMatrixModel], 0);
  expectMatrixEq(currentModel(), matScale(10, 10, 10));
}

// A scalar source for parameter drivers.
class ValueNode : public ZNode {
 public:
  explicit ValueNode(float v) : ZNode(6, 90, "", kOutputScalar) { out.scalar = v; }
};

TEST_F(TransformTest, AnimatedParametersAreReadOnEveryEvaluation) {
  ZNode* translate = nodes.create(12);
  translate->params[0]->floatValue = 1;
  ValueNode value(3);
  ZNode* function = nodes.create(1);
  attach(function, &value);
  translate->params[0]->driver = function;
  translate->params[0]->driverScale = 0.5f;
  // The driver's value times driverScale is added to floatValue: 1 + 0.5 * 3 = 2.5, and with -4
  // below, 1 - 2 = -1.
  EXPECT_NEAR(transformed(translate, {0, 0, 0, 1}).y, 2.5f, 1e-6f);
  // The probe attached by transformed() was a local there and is destroyed by now. Emptying the
  // inputs keeps the next evaluation from reaching it.
  translate->inputCount = 0;
  value.out.scalar = -4;
  EXPECT_NEAR(transformed(translate, {0, 0, 0, 1}).y, -1.0f, 1e-6f);
}

}  // namespace
