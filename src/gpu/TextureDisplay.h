#pragma once
// Drawing a texture over the current viewport with the fixed-function pipeline.

// Clears the current program (glUseProgram(0) only when one was current) and the current material.
void useNoProgram();
// Projection glOrtho(0, 1, 1, 0, -1, 1) and identity modelview, loaded (not pushed).
void loadOverlayMatrices();
// White quad over (0, 0)-(1, 1) whose texture appears upright under the overlay matrices.
void drawTextureQuad();
// No program, the texture on unit 0 (clamped, linear), units 1 to 3 off, opaque, no depth
// test, no culling, then the quad.
void displayTexture(unsigned int texture);
