#include "gpu/MatrixUniforms.h"

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/ProgramRecord.h"
#include "platform/GlEntryPoints.h"

namespace {

void upload(int location, const Matrix4& m) {
  if (location != -1) glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}

}  // namespace

void feedMatrixUniforms() {
  const ProgramRecord* record = gRenderContext->currentRecord;
  if (!record) return;
  const int* loc = record->builtinLocations;
  Matrix4 p = currentProjection();
  Matrix4 v = currentView();
  Matrix4 m = currentModel();
  Matrix4 mv = matProduct(v, m);
  Matrix4 mvp = matProduct(p, mv);
  upload(loc[kModelMatrix], m);
  upload(loc[kViewMatrix], v);
  upload(loc[kProjectionMatrix], p);
  upload(loc[kModelViewMatrix], mv);
  upload(loc[kModelViewProjectionMatrix], mvp);
  upload(loc[kInverseModelViewMatrix], matAffineInverse(mv));
  upload(loc[kInverseViewMatrix], matAffineInverse(v));
  upload(loc[kInverseModelMatrix], matAffineInverse(m));
  if (loc[kNormalMatrix] != -1) {
    // Upper-left 3x3 of the transposed inverse, column by column.
    Matrix4 normal = matTranspose(matAffineInverse(mv));
    float n[9];
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) n[c * 3 + r] = normal.m[c * 4 + r];
    glUniformMatrix3fv(loc[kNormalMatrix], 1, GL_FALSE, n);
  }
}
