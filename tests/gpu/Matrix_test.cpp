/*
 * Checks the matrix and vector helpers and the matrix stacks on the CPU, without GL. The helper
 * tests compare against hand-worked values or against other helpers, exactly where the arithmetic
 * allows it and within a small tolerance where trigonometry or normalizing rounds. The stack tests
 * run in a fixture whose context starts with identity on three stacks, and they follow what
 * selecting, pushing, multiplying and popping do to each.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "gpu/Matrix.h"
#include "gpu/MatrixProbe.h"

namespace {

// A quarter turn takes y to z about x, z to x about y, and x to y about z. The tolerance is there
// because the cosine of a float quarter turn is not exactly 0.
TEST(MatrixBuilders, RotationsTurnCounterClockwise) {
  struct Case {
    const char* name;
    Matrix4 m;
    Vec4 from, to;
  };
  const float quarter = kPi / 2.0f;
  const Case cases[] = {
      {"x", matRotationX(quarter), {0, 1, 0, 0}, {0, 0, 1, 0}},
      {"y", matRotationY(quarter), {0, 0, 1, 0}, {1, 0, 0, 0}},
      {"z", matRotationZ(quarter), {1, 0, 0, 0}, {0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec4 r = applyToPoint(c.m, c.from.x, c.from.y, c.from.z);
    EXPECT_NEAR(r.x, c.to.x, 1e-6f) << c.name;
    EXPECT_NEAR(r.y, c.to.y, 1e-6f) << c.name;
    EXPECT_NEAR(r.z, c.to.z, 1e-6f) << c.name;
  }
}

TEST(MatrixBuilders, TranslationAndScaleFillTheirElements) {
  Matrix4 t = matTranslation(5, 6, 7);
  Matrix4 expected = matIdentity();
  // Storage is column by column, so row r of column c is at c * 4 + r: the translation fills 12 to
  // 14, and the scale below sits on the diagonal at 0, 5 and 10.
  expected.m[12] = 5;
  expected.m[13] = 6;
  expected.m[14] = 7;
  expectMatrixEq(t, expected);

  Matrix4 s = matScale(2, 3, 4);
  expected = matIdentity();
  expected.m[0] = 2;
  expected.m[5] = 3;
  expected.m[10] = 4;
  expectMatrixEq(s, expected);
}

TEST(MatrixBuilders, PerspectiveElements) {
  Matrix4 p = matPerspective(90.0f, 2.0f, 1.0f, 3.0f);
  // Computed rather than written as 1, since the comparison is exact and the rounded tangent need
  // not be 1.
  float f = 1.0f / std::tan(90.0f * kPi / 180.0f / 2.0f);
  Matrix4 expected = {};
  expected.m[0] = f / 2.0f;
  expected.m[5] = f;
  // With near 1 and far 3 this is (3 + 1) / (1 - 3) = -2, and element 14 is 2 * 3 * 1 / (1 - 3) =
  // -3. The -1 in element 11 puts -z into w.
  expected.m[10] = -2.0f;
  expected.m[11] = -1.0f;
  expected.m[14] = -3.0f;
  expectMatrixEq(p, expected);
}

TEST(MatrixBuilders, AxisRotationTurnsTheOtherWay) {
  const float a = 0.7f;
  expectMatrixNear(matAxisRotation({0, 0, 2, 0}, a), matRotationZ(-a), 1e-6f);
  // The axis points along -x, which reverses the turn a second time, so the angle keeps its sign.
  // The axis lengths 2, 3 and 0.5 must not matter.
  expectMatrixNear(matAxisRotation({-3, 0, 0, 0}, a), matRotationX(a), 1e-6f);
  expectMatrixNear(matAxisRotation({0, 0.5f, 0, 0}, a), matRotationY(-a), 1e-6f);
}

TEST(MatrixHelpers, ProductAppliesTheRightFactorFirst) {
  Matrix4 ts = matProduct(matTranslation(1, 0, 0), matScale(2, 2, 2));
  Vec4 p = applyToPoint(ts, 1, 1, 1);
  EXPECT_EQ(p.x, 3.0f);  // scaled to 2, then moved by 1
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(p.w, 1.0f);
  Vec4 q = applyToPoint(matProduct(matScale(2, 2, 2), matTranslation(1, 0, 0)), 1, 1, 1);
  // Moved to 2 first, then scaled to 4.
  EXPECT_EQ(q.x, 4.0f);
}

TEST(MatrixHelpers, ProductSumsInIndexOrderFromZero) {
  // Row 0 of a is (1e8, 1, -1e8, 1); column 0 of b is all ones. Summing k = 0..3 loses the
  // first 1 against 1e8 and keeps the last: 1. Other orders give 0 or 2.
  Matrix4 a = matIdentity();
  // Neighbouring floats near 1e8 are 8 apart, so adding 1 changes nothing there.
  a.m[0] = 1e8f;
  a.m[4] = 1.0f;
  a.m[8] = -1e8f;
  a.m[12] = 1.0f;
  Matrix4 b = {};
  for (int k = 0; k < 4; ++k) b.m[k] = 1.0f;
  EXPECT_EQ(matProduct(a, b).m[0], 1.0f);
}

TEST(MatrixHelpers, TransposeSwapsRowsAndColumns) {
  Matrix4 m;
  // Sixteen different values, so no misplaced element can pass for another.
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  Matrix4 t = matTranspose(m);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[c * 4 + r], m.m[r * 4 + c]);
}

TEST(MatrixHelpers, AffineInverseUndoesRotationUniformScaleAndTranslation) {
  Matrix4 m = matProduct(matProduct(matRotationY(0.6f), matRotationX(-1.1f)), matScale(2.5f, 2.5f, 2.5f));
  m = matProduct(m, matTranslation(3.0f, -4.0f, 1.5f));
  Matrix4 inverse = matAffineInverse(m);
  expectMatrixNear(matProduct(inverse, m), matIdentity(), 2e-6f);
  expectMatrixNear(matProduct(m, inverse), matIdentity(), 2e-6f);
  // Elements 3, 7, 11 and 15 are the bottom row, which must be exactly 0, 0, 0, 1 for the inverse
  // to stay affine.
  EXPECT_EQ(inverse.m[3], 0.0f);
  EXPECT_EQ(inverse.m[7], 0.0f);
  EXPECT_EQ(inverse.m[11], 0.0f);
  EXPECT_EQ(inverse.m[15], 1.0f);

  // Powers of two leave no rounding, so this case is compared exactly: x goes to 2x + 4, and back
  // by subtracting 4 and halving.
  expectMatrixEq(matAffineInverse(matProduct(matTranslation(4, 0, 0), matScale(2, 2, 2))),
                 matProduct(matScale(0.5f, 0.5f, 0.5f), matTranslation(-4, 0, 0)));
}

TEST(MatrixHelpers, AffineInverseDividesByTheLengthsOfTheRows) {
  // A non-uniform scale applied after a rotation keeps the rows orthogonal but gives rows and
  // columns different lengths: dividing by the column lengths would not undo it.
  const Matrix4 linear[] = {
      matProduct(matScale(2.0f, 0.5f, 4.0f), matRotationY(0.6f)),
      matProduct(matScale(0.25f, 3.0f, 1.5f), matProduct(matRotationX(-1.1f), matRotationZ(0.4f))),
  };
  for (const Matrix4& l : linear) {
    Matrix4 m = matProduct(matTranslation(3.0f, -4.0f, 1.5f), l);
    Matrix4 inverse = matAffineInverse(m);
    expectMatrixNear(matProduct(inverse, m), matIdentity(), 4e-6f);
    expectMatrixNear(matProduct(m, inverse), matIdentity(), 4e-6f);
  }
}

TEST(MatrixHelpers, TransformMultipliesTheVectorFromTheLeft) {
  Vec4 r = matTransform(matTranslation(5, 6, 7), {1, 2, 3, 1});
  EXPECT_EQ(r.x, 1.0f);
  EXPECT_EQ(r.y, 2.0f);
  EXPECT_EQ(r.z, 3.0f);
  // As a row vector, the input meets the translation column in w: 1 * 5 + 2 * 6 + 3 * 7 + 1 = 39.
  EXPECT_EQ(r.w, 5.0f + 12.0f + 21.0f + 1.0f);
}

TEST(VectorHelpers, NormalizeUsesAllFourComponentsAndCrossDropsW) {
  // The length is the root of 1 + 4 + 4 + 16, which is 5; without w it would be 3.
  Vec4 n = vecNormalize({1, 2, 2, 4});
  EXPECT_FLOAT_EQ(n.x, 0.2f);
  EXPECT_FLOAT_EQ(n.w, 0.8f);
  Vec4 c = vecCross({1, 0, 0, 5}, {0, 1, 0, 7});
  EXPECT_EQ(c.z, 1.0f);
  EXPECT_EQ(c.w, 0.0f);
  Vec4 d = vecSub({3, 2, 1, 0}, {1, 1, 1, 0});
  EXPECT_EQ(d.x, 2.0f);
  // The difference is (2, 1, 0, 0); adding 2 makes x 4, and negating gives -4.
  EXPECT_EQ(vecNegate(vecAdd(d, vecScale({1, 1, 1, 1}, 2.0f))).x, -4.0f);
}

// The eye at z = 5 still gives the identity, so the matrix holds no translation; callers multiply
// that in themselves.
TEST(MatrixBuilders, LookAtHasRowsSideUpAndBackward) {
  // Looking down -z from +z with y up: the rotation part is the identity.
  expectMatrixNear(matLookAt({0, 0, 5, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}), matIdentity(), 1e-6f);
  // Looking along +x: the forward direction lands in row 2 negated.
  // Only the part of up perpendicular to the view counts: up tilted towards +x gives u = +y.
  Matrix4 m = matLookAt({0, 0, 0, 0}, {4, 0, 0, 0}, {2, 3, 0, 0});
  EXPECT_NEAR(m.m[2], -1.0f, 1e-6f);          // (2, 0) = -f.x
  EXPECT_NEAR(m.m[1 + 1 * 4], 1.0f, 1e-6f);   // (1, 1) = u.y
  EXPECT_NEAR(m.m[0 + 2 * 4], 1.0f, 1e-6f);   // (0, 2) = s.z, s = f × u = +z
}

class MatrixStackTest : public MatrixContextTest {};

// The pushed level starts as a copy, so the scale is applied on top of the translation, and the
// pop uncovers the lower level unchanged.
TEST_F(MatrixStackTest, PushCopiesMultiplyPostMultipliesPopRestores) {
  matrixSelect(kMatrixModel);
  matrixMultiply(matTranslation(1, 0, 0));
  matrixPush();
  EXPECT_EQ(context.depth[kMatrixModel], 1);
  expectMatrixEq(currentModel(), matTranslation(1, 0, 0));
  matrixMultiply(matScale(2, 2, 2));
  expectMatrixEq(currentModel(), matProduct(matTranslation(1, 0, 0), matScale(2, 2, 2)));
  matrixPop();
  EXPECT_EQ(context.depth[kMatrixModel], 0);
  expectMatrixEq(currentModel(), matTranslation(1, 0, 0));
  matrixLoadIdentity();
  expectMatrixEq(currentModel(), matIdentity());
}

// The view stack keeps its extra level while projection is selected, and the model stack is never
// touched.
TEST_F(MatrixStackTest, OperationsActOnTheSelectedStackOnly) {
  matrixSelect(kMatrixView);
  matrixPush();
  matrixMultiply(matScale(3, 3, 3));
  matrixSelect(kMatrixProjection);
  matrixMultiply(matTranslation(0, 0, -2));
  EXPECT_EQ(context.depth[kMatrixProjection], 0);
  EXPECT_EQ(context.depth[kMatrixView], 1);
  EXPECT_EQ(context.depth[kMatrixModel], 0);
  // The readers ignore the matrix mode.
  expectMatrixEq(currentView(), matScale(3, 3, 3));
  expectMatrixEq(currentProjection(), matTranslation(0, 0, -2));
  expectMatrixEq(currentModel(), matIdentity());
  // The scale went into the pushed copy, so the bottom level is still the identity.
  expectMatrixEq(context.stacks[kMatrixView][0], matIdentity());
}

}  // namespace
