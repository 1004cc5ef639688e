/*
 * Draws one subtree repeatedly at random placements. For each copy, drawCopies pushes the model
 * matrix, multiplies in an offset, three rotations and a scale, feeds the uniforms, sets a colour
 * and evaluates the subtree, then resets the colour to white and pops. The emitter carries just
 * colours and flushes; the geometry comes from the subtree. One generator state runs through all
 * the copies, so the number and order of draws decide how each one looks.
 */
#include "mesh/ZSpawn.h"

#include <algorithm>
#include <cstdint>

#include "base/Noise.h"
#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"
#include "mesh/MeshParameters.h"

void ZSpawn::evaluate() {
  GlMeshEmitter gl;
  drawCopies(gl);
}

namespace {

// Flushes follow k = 63, 127 and so on; a shorter last batch gets none here.
constexpr int kCopiesPerFlush = 64;

}  // namespace

void ZSpawn::drawCopies(MeshEmitter& colors) {
  ZNode* subtree = resolve(input(0));
  if (!subtree) return;
  using P = SpawnParameters;
  uint32_t state = noiseSeed(paramInt(this, P::kSeed));
  // The copy count is read again before every copy, as it may be animated.
  for (int k = 0; k < std::min(paramInt(this, P::kCopies), P::kMaxCopies); ++k) {
    matrixSelect(kMatrixModel);
    matrixPush();

    // The first draw goes to z and the third to x. Separate statements fix this order, which C++
    // would leave open among function arguments; changing it would rearrange the copies.
    const float r1 = noiseRandomSigned(state);
    const float r2 = noiseRandomSigned(state);
    const float r3 = noiseRandomSigned(state);
    const float x = paramFloat(this, P::kOffsetX) * r3;
    const float y = paramFloat(this, P::kOffsetY) * r2;
    const float z = paramFloat(this, P::kOffsetZ) * r1;
    matrixMultiply(matTranslation(x, y, z));

    const float r4 = noiseRandomSigned(state);
    matrixMultiply(matRotationX(degreesToRadians(paramFloat(this, P::kRotateX) * r4)));
    const float r5 = noiseRandomSigned(state);
    matrixMultiply(matRotationY(degreesToRadians(paramFloat(this, P::kRotateY) * r5)));
    const float r6 = noiseRandomSigned(state);
    matrixMultiply(matRotationZ(degreesToRadians(paramFloat(this, P::kRotateZ) * r6)));

    const float r7 = noiseRandomSigned(state);
    const float r8 = noiseRandomSigned(state);
    const float r9 = noiseRandomSigned(state);
    // A spread of 0 keeps the size at 1; a spread of 0.5 with a draw of -0.4 gives 0.8.
    const float sx = 1.0f + paramFloat(this, P::kScaleX) * r9;
    const float sy = 1.0f + paramFloat(this, P::kScaleY) * r8;
    const float sz = 1.0f + paramFloat(this, P::kScaleZ) * r7;
    matrixMultiply(matScale(sx, sy, sz));
    // Comes after the last multiplication, so that the copy's whole transform is taken.
    feedMatrixUniforms();

    const float u10 = noiseRandom(state);
    const float u11 = noiseRandom(state);
    const float u12 = noiseRandom(state);
    const int copies = std::min(paramInt(this, P::kCopies), P::kMaxCopies);
    // With a steady count of 4, alpha is 0, 0.25, 0.5 and 0.75.
    colors.color(u12, u11, u10, static_cast<float>(k) / static_cast<float>(copies));
    subtree->evaluate();

    colors.color(1.0f, 1.0f, 1.0f, 1.0f);
    // The subtree may have selected another stack, and the pop must match this copy's push.
    matrixSelect(kMatrixModel);
    matrixPop();
    // A threaded rasterizer (llvmpipe) starts on queued draws only when they are flushed:
    // handed on every 64 copies, they are drawn while the main thread sets up the next ones.
    if (k % kCopiesPerFlush == kCopiesPerFlush - 1) colors.flush();
  }
}
