#include "gpu/MatrixUniforms.h"

#include <cstring>

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/ProgramRecord.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"

namespace {

// Sends a matrix uniform the record has, unless it already holds exactly these values.
void send(ProgramRecord* record, int uniform, const float* values, int count) {
  const int location = record->builtinLocations[uniform];
  if (location == -1) return;
  float* sent = record->sentMatrices[uniform];
  if (record->matrixSent[uniform] && std::memcmp(sent, values, count * sizeof(float)) == 0) return;
  std::memcpy(sent, values, count * sizeof(float));
  record->matrixSent[uniform] = true;
  if (count == 16)
    glUniformMatrix4fv(location, 1, GL_FALSE, values);
  else
    glUniformMatrix3fv(location, 1, GL_FALSE, values);
}

bool has(const ProgramRecord* record, int uniform) { return record->builtinLocations[uniform] != -1; }

}  // namespace

void sendPendingMatrixUniforms() {
  if (gBeforeProgramUse != &sendPendingMatrixUniforms) return;
  gBeforeProgramUse = nullptr;
  ZRenderContext* rc = gRenderContext;
  ProgramRecord* record = rc ? rc->currentRecord : nullptr;
  // Every switch of the current program sends first, so a record that is no longer current was
  // left behind by a caller that set the record itself: nothing of it is read any more.
  if (!record || record != rc->pendingMatrices.record) return;
  const Matrix4& p = rc->pendingMatrices.projection;
  const Matrix4& v = rc->pendingMatrices.view;
  const Matrix4& m = rc->pendingMatrices.model;
  Matrix4 mv = matProduct(v, m);
  Matrix4 mvp = matProduct(p, mv);
  send(record, kModelMatrix, m.m, 16);
  send(record, kViewMatrix, v.m, 16);
  send(record, kProjectionMatrix, p.m, 16);
  send(record, kModelViewMatrix, mv.m, 16);
  send(record, kModelViewProjectionMatrix, mvp.m, 16);
  if (has(record, kInverseModelViewMatrix)) send(record, kInverseModelViewMatrix, matAffineInverse(mv).m, 16);
  if (has(record, kInverseViewMatrix)) send(record, kInverseViewMatrix, matAffineInverse(v).m, 16);
  if (has(record, kInverseModelMatrix)) send(record, kInverseModelMatrix, matAffineInverse(m).m, 16);
  if (has(record, kNormalMatrix)) {
    // Upper-left 3x3 of the transposed inverse, column by column.
    Matrix4 normal = matTranspose(matAffineInverse(mv));
    float n[9];
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) n[c * 3 + r] = normal.m[c * 4 + r];
    send(record, kNormalMatrix, n, 9);
  }
}

void feedMatrixUniforms() {
  ZRenderContext* rc = gRenderContext;
  if (!rc->currentRecord) return;
  rc->pendingMatrices = {rc->currentRecord, currentProjection(), currentView(), currentModel()};
  gBeforeProgramUse = &sendPendingMatrixUniforms;
}
