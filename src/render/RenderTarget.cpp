/*
 * Reports the size of the target being drawn into, or of the screen rectangle when the top stack
 * entry is null.
 */
#include "render/RenderTarget.h"

#include "render/ZRenderContext.h"

void currentViewportSize(int* width, int* height) {
  ZRenderContext* rc = gRenderContext;
  // targetDepth is the index of the top entry, not a count.
  RenderTarget* top = rc->targetStack[rc->targetDepth];
  if (top) {
    *width = top->config.width;
    *height = top->config.height;
  } else {
    *width = rc->viewRight - rc->viewLeft;
    *height = rc->viewTop - rc->viewBottom;
  }
}
