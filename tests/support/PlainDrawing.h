#pragma once
// Plain fixed-function drawing over the offscreen context's default framebuffer, for tests
// that draw geometry directly and read the pixels back.

// Resets to untextured, unblended, uncull, undepth-tested white drawing into a size × size
// viewport with an orthographic view of [left, right] × [bottom, top], cleared to black.
void beginPlainDrawing(int size, float left, float right, float bottom, float top);
