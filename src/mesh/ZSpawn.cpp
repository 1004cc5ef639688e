#include "mesh/ZSpawn.h"

#include <cstdint>

#include "base/Noise.h"
#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"

void ZSpawn::evaluate() {
  GlMeshEmitter gl;
  drawCopies(gl);
}

void ZSpawn::drawCopies(MeshEmitter& colors) {
  ZNode* subtree = resolve(input(0));
  if (!subtree) return;
  uint32_t state = noiseSeed(paramInt(this, 0));
  // The copy count is read again before every copy, as it may be animated.
  for (int k = 0; k < paramInt(this, 1); ++k) {
    matrixSelect(kMatrixModel);
    matrixPush();

    const float r1 = noiseRandomSigned(state);
    const float r2 = noiseRandomSigned(state);
    const float r3 = noiseRandomSigned(state);
    const float x = paramFloat(this, 2) * r3;
    const float y = paramFloat(this, 3) * r2;
    const float z = paramFloat(this, 4) * r1;
    matrixMultiply(matTranslation(x, y, z));

    const float r4 = noiseRandomSigned(state);
    matrixMultiply(matRotationX(degreesToRadians(paramFloat(this, 8) * r4)));
    const float r5 = noiseRandomSigned(state);
    matrixMultiply(matRotationY(degreesToRadians(paramFloat(this, 9) * r5)));
    const float r6 = noiseRandomSigned(state);
    matrixMultiply(matRotationZ(degreesToRadians(paramFloat(this, 10) * r6)));

    const float r7 = noiseRandomSigned(state);
    const float r8 = noiseRandomSigned(state);
    const float r9 = noiseRandomSigned(state);
    const float sx = 1.0f + paramFloat(this, 5) * r9;
    const float sy = 1.0f + paramFloat(this, 6) * r8;
    const float sz = 1.0f + paramFloat(this, 7) * r7;
    matrixMultiply(matScale(sx, sy, sz));
    feedMatrixUniforms();

    const float u10 = noiseRandom(state);
    const float u11 = noiseRandom(state);
    const float u12 = noiseRandom(state);
    const int copies = paramInt(this, 1);
    colors.color(u12, u11, u10, static_cast<float>(k) / static_cast<float>(copies));
    subtree->evaluate();

    colors.color(1.0f, 1.0f, 1.0f, 1.0f);
    matrixSelect(kMatrixModel);
    matrixPop();
  }
}
