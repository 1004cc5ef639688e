/*
 * Runs a node's inputs under a translation, rotation or scale. Each evaluate builds its matrix
 * from the current parameter values and passes it to evaluateTransformed, which handles the push,
 * the upload and the pop. Nested transforms accumulate, because the new matrix is multiplied onto
 * the pushed model matrix instead of replacing it.
 */
#include "render/Transforms.h"

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"

namespace {

// Runs the node's inputs with m multiplied onto the model stack.
void evaluateTransformed(ZNode* node, const Matrix4& m) {
  matrixSelect(kMatrixModel);
  matrixPush();
  matrixMultiply(m);
  // Must come after the multiplication and before the inputs, so that they draw with the new model
  // matrix.
  feedMatrixUniforms();
  for (int i = 0; i < node->inputCount; ++i) node->inputs[i]->evaluate();
  // An input may have left another stack selected, for example a camera's view, and the pop must
  // match the push above.
  matrixSelect(kMatrixModel);
  matrixPop();
}

}  // namespace

Matrix4 ZTranslate::matrix() {
  switch (typeId) {
    case 10: {
      // Locals keep the reads in x, y, z order; C++ does not fix the order in which function
      // arguments are evaluated.
      float x = paramFloat(this, 0);
      float y = paramFloat(this, 1);
      float z = paramFloat(this, 2);
      return matTranslation(x, y, z);
    }
    case 11: return matTranslation(paramFloat(this, 0), 0.0f, 0.0f);
    case 12: return matTranslation(0.0f, paramFloat(this, 0), 0.0f);
  }
  return matTranslation(0.0f, 0.0f, paramFloat(this, 0));
}

void ZTranslate::evaluate() { evaluateTransformed(this, matrix()); }

Matrix4 ZRotate::matrix() {
  switch (typeId) {
    case 14: {
      float x = degreesToRadians(paramFloat(this, 0));
      float y = degreesToRadians(paramFloat(this, 1));
      float z = degreesToRadians(paramFloat(this, 2));
      // The order matters: with angles 90, 0, 90 a point on the x axis turns onto the y axis, then
      // onto the z axis. The reverse order would leave it on the y axis.
      return matProduct(matProduct(matRotationX(x), matRotationY(y)), matRotationZ(z));
    }
    case 15: return matRotationX(degreesToRadians(paramFloat(this, 0)));
    case 16: return matRotationY(degreesToRadians(paramFloat(this, 0)));
  }
  return matRotationZ(degreesToRadians(paramFloat(this, 0)));
}

void ZRotate::evaluate() { evaluateTransformed(this, matrix()); }

Matrix4 ZScale::matrix() {
  switch (typeId) {
    case 18: {
      float s = paramFloat(this, 0);
      return matScale(s, s, s);
    }
    case 19: {
      float x = paramFloat(this, 0);
      float y = paramFloat(this, 1);
      float z = paramFloat(this, 2);
      return matScale(x, y, z);
    }
    // The other axes get 1, not 0, which would flatten the geometry: a value of 2 gives (2, 1, 1).
    case 20: return matScale(paramFloat(this, 0), 1.0f, 1.0f);
    case 21: return matScale(1.0f, paramFloat(this, 0), 1.0f);
  }
  return matScale(1.0f, 1.0f, paramFloat(this, 0));
}

void ZScale::evaluate() { evaluateTransformed(this, matrix()); }
