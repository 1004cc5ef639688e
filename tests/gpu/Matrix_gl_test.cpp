/*
 * Holds the matrix helpers against what fixed-function GL and GLU compute from the same arguments.
 * Each test has GL build a matrix on one of its stacks, reads the top of that stack back and
 * compares it element by element with the helper's result. Matrix mode and stacks are GL state
 * that outlasts a test, so each test loads a known matrix first and leaves identity, with
 * modelview selected, at its end.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "gpu/Matrix.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"

namespace {

// GL writes 16 floats in column-major order, so the argument must name a 4x4 matrix.
Matrix4 fixedFunction(GLenum which) {
  Matrix4 m;
  glGetFloatv(which, m.m);
  return m;
}

// The tolerance grows with the element: 2e-5 where 0 is expected, 2e-4 where 9 is.
void expectClose(const Matrix4& actual, const Matrix4& expected) {
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(actual.m[i], expected.m[i], 2e-5f * (1.0f + std::fabs(expected.m[i]))) << "element " << i;
}

TEST(MatrixAgainstGlu, LookAtWithEyeTranslationMatchesGluLookAt) {
  requireGl();
  struct Case {
    Vec4 eye, center, up;
  };
  const Case cases[] = {
      {{0, 0, 5, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}},
      {{3, -2, 7, 0}, {0.5f, 1, -1, 0}, {0, 1, 0, 0}},
      {{-4, 6, 1, 0}, {2, 0, 3, 0}, {0.3f, 0.2f, 1.5f, 0}},
      {{1, 1, 1, 0}, {1, 10, 1.5f, 0}, {0, 0, -2, 0}},
  };
  glMatrixMode(GL_MODELVIEW);
  for (const Case& c : cases) {
    glLoadIdentity();
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.center.x, c.center.y, c.center.z, c.up.x, c.up.y, c.up.z);
    // The look-at matrix only turns. The translation is the right factor, so it acts first and
    // brings the eye to the origin.
    Matrix4 view = matProduct(matLookAt(c.eye, c.center, c.up), matTranslation(-c.eye.x, -c.eye.y, -c.eye.z));
    SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z);
    expectClose(view, fixedFunction(GL_MODELVIEW_MATRIX));
  }
  glLoadIdentity();
}

TEST(MatrixAgainstGlu, PerspectiveMatchesGluPerspective) {
  requireGl();
  struct Case {
    float fovy, aspect, zNear, zFar;
  };
  const Case cases[] = {{60, 1920.0f / 1080.0f, 1, 200}, {45, 2, 0.1f, 50}, {90, 1, 2, 3}, {20, 0.5f, 1, 1000}};
  glMatrixMode(GL_PROJECTION);
  for (const Case& c : cases) {
    glLoadIdentity();
    gluPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
    SCOPED_TRACE(testing::Message() << "fovy " << c.fovy);
    expectClose(matPerspective(c.fovy, c.aspect, c.zNear, c.zFar), fixedFunction(GL_PROJECTION_MATRIX));
  }
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

TEST(MatrixAgainstGl, AxisRotationIsTheTransposeOfGlRotate) {
  requireGl();
  struct Case {
    Vec4 axis;
    float radians;
  };
  const Case cases[] = {
      {{1, 2, 3, 0}, 0.7f}, {{-0.4f, 0.1f, 2.5f, 0}, 1.5707964f}, {{3, -1, -2, 0}, -2.2f}, {{0, 4, 4, 0}, 3.0f}};
  glMatrixMode(GL_MODELVIEW);
  for (const Case& c : cases) {
    glLoadIdentity();
    // glRotatef takes degrees and normalizes the axis itself, so the axes need not be unit
    // vectors. The transpose of a rotation is its inverse, the same turn backwards.
    glRotatef(c.radians * 180.0f / kPi, c.axis.x, c.axis.y, c.axis.z);
    SCOPED_TRACE(testing::Message() << "axis " << c.axis.x << "," << c.axis.y << "," << c.axis.z);
    expectClose(matAxisRotation(c.axis, c.radians), matTranspose(fixedFunction(GL_MODELVIEW_MATRIX)));
  }
  glLoadIdentity();
}

TEST(MatrixAgainstGl, ProductOrderMatchesGlMultMatrix) {
  requireGl();
  Matrix4 a = matProduct(matTranslation(1, 2, 3), matRotationY(0.4f));
  Matrix4 b = matProduct(matScale(2, 0.5f, 1), matRotationX(-1.2f));
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(a.m);
  // GL multiplies the current matrix from the right, which leaves a times b.
  glMultMatrixf(b.m);
  expectClose(matProduct(a, b), fixedFunction(GL_MODELVIEW_MATRIX));
  glLoadIdentity();
}

}  // namespace
