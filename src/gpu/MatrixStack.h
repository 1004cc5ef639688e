#pragma once
// The projection, view and model stacks of gRenderContext. Push, pop, load and multiply
// act on the stack chosen by matrixSelect; depth is not checked (20 entries per stack).

#include "gpu/ZRenderContext.h"

enum MatrixMode : int { kMatrixProjection = 0, kMatrixView = 1, kMatrixModel = 2 };

void matrixSelect(int mode);
// Copies the top into a new top.
void matrixPush();
void matrixPop();
void matrixLoadIdentity();
// top = top × m: m acts on vertices first.
void matrixMultiply(const Matrix4& m);

// Copies of the tops, whatever the matrix mode.
Matrix4 currentProjection();
Matrix4 currentView();
Matrix4 currentModel();
