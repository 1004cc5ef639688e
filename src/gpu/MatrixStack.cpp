/*
 * Edits the matrix stacks held in gRenderContext, where depth[mode] is the index of the top entry,
 * so a depth of 0 still has one matrix.
 */
#include "gpu/MatrixStack.h"

#include "gpu/Matrix.h"

namespace {

Matrix4& top(int mode) { return gRenderContext->stacks[mode][gRenderContext->depth[mode]]; }

}  // namespace

void matrixSelect(int mode) { gRenderContext->matrixMode = mode; }

void matrixPush() {
  ZRenderContext* rc = gRenderContext;
  int mode = rc->matrixMode;
  rc->depth[mode] += 1;
  rc->stacks[mode][rc->depth[mode]] = rc->stacks[mode][rc->depth[mode] - 1];
}

void matrixPop() { gRenderContext->depth[gRenderContext->matrixMode] -= 1; }

void matrixLoadIdentity() { top(gRenderContext->matrixMode) = matIdentity(); }

void matrixMultiply(const Matrix4& m) {
  Matrix4& t = top(gRenderContext->matrixMode);
  // matProduct fills a matrix of its own, so t can be both input and destination.
  t = matProduct(t, m);
}

Matrix4 currentProjection() { return top(kMatrixProjection); }
Matrix4 currentView() { return top(kMatrixView); }
Matrix4 currentModel() { return top(kMatrixModel); }
