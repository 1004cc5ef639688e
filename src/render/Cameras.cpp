/*
 * Gives a subtree its own matrices: a node pushes onto the shared stacks, runs its inputs while
 * the new entries are on top, then pops them. ZCamera replaces projection, view and model, takes
 * the aspect ratio from the current drawing area and clears before its inputs draw. ZCameraLookAt
 * replaces the view alone, so inside a ZCamera it keeps that camera's projection.
 */
#include "render/Cameras.h"

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"
#include "gpu/RenderTarget.h"
#include "platform/GlEntryPoints.h"

namespace {

void evaluateInputs(ZNode* node) {
  for (int i = 0; i < node->inputCount; ++i) node->inputs[i]->evaluate();
}

GLbitfield clearMask(int clear) {
  switch (clear) {
    case 0: return GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    case 1: return GL_COLOR_BUFFER_BIT;
    case 2: return GL_DEPTH_BUFFER_BIT;
  }
  // Any other value gives an empty mask, and ZCamera then skips glClear.
  return 0;
}

}  // namespace

void ZCamera::evaluate() {
  matrixSelect(kMatrixProjection);
  matrixPush();
  matrixLoadIdentity();
  int width = 0, height = 0;
  currentViewportSize(&width, &height);
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  float fovy = paramFloat(this, 0);
  float zNear = paramFloat(this, 1);
  float zFar = paramFloat(this, 2);
  matrixMultiply(matPerspective(fovy, aspect, zNear, zFar));
  matrixSelect(kMatrixView);
  matrixPush();
  matrixLoadIdentity();
  matrixSelect(kMatrixModel);
  matrixPush();
  matrixLoadIdentity();
  if (GLbitfield mask = clearMask(params[3]->intValue)) glClear(mask);
  evaluateInputs(this);
  // The inputs may leave another stack selected, as a nested ZCameraLookAt leaves the view, so the
  // stack is selected again before its pop.
  matrixSelect(kMatrixProjection);
  matrixPop();
  matrixSelect(kMatrixView);
  matrixPop();
  matrixSelect(kMatrixModel);
  matrixPop();
}

void ZCameraLookAt::evaluate() {
  matrixSelect(kMatrixView);
  matrixPush();
  matrixLoadIdentity();
  float eye[4], center[4], up[4];
  paramVector(this, 0, eye);
  paramVector(this, 1, center);
  paramVector(this, 2, up);
  matrixMultiply(matLookAt(vecFromArray(eye), vecFromArray(center), vecFromArray(up)));
  matrixMultiply(matTranslation(-eye[0], -eye[1], -eye[2]));
  feedMatrixUniforms();
  evaluateInputs(this);
  matrixSelect(kMatrixView);
  matrixPop();
}
