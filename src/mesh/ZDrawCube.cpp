/*
 * Draws a cube with fixed face colours straight to GL at each evaluation, without a display list
 * of its own. emitFaces turns the face table into quads for whichever emitter it is given.
 * evaluate places the cube on the model matrix stack, applies the material once the transform is
 * complete, then emits the faces and restores the stack.
 */
#include "mesh/ZDrawCube.h"

#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "render/ZMaterial.h"

namespace {

struct CubeFace {
  float normal[3];
  float color[3];
  float corners[4][3];
};

// Corner order sets the facing: in the first face the edges (0, 2, 0) and (0, 0, 2) have a cross
// product along +x, matching its normal.
constexpr CubeFace kFaces[6] = {
    {{1, 0, 0}, {1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}},
    {{-1, 0, 0}, {0, 1, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}},
    {{0, 1, 0}, {0, 0, 1}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}},
    {{0, -1, 0}, {0, 1, 1}, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
    {{0, 0, 1}, {1, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}},
    {{0, 0, -1}, {1, 1, 0}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}},
};

}  // namespace

void ZDrawCube::emitFaces(MeshEmitter& out) {
  out.begin(kMeshQuads);
  for (const CubeFace& face : kFaces) {
    out.normal(face.normal[0], face.normal[1], face.normal[2]);
    out.color(face.color[0], face.color[1], face.color[2], 1.0f);
    for (const auto& c : face.corners) out.vertex(c[0], c[1], c[2]);
  }
  out.end();
}

void ZDrawCube::evaluate() {
  ZMaterial* material = resolveMaterial(input(0));
  // Leaving before the push keeps the matrix stack balanced.
  if (!material) return;
  matrixSelect(kMatrixModel);
  matrixPush();
  const float x = paramFloat(this, 0);
  const float y = paramFloat(this, 1);
  const float z = paramFloat(this, 2);
  matrixMultiply(matTranslation(x, y, z));
  matrixMultiply(matRotationX(degreesToRadians(paramFloat(this, 3))));
  matrixMultiply(matRotationY(degreesToRadians(paramFloat(this, 4))));
  matrixMultiply(matRotationZ(degreesToRadians(paramFloat(this, 5))));
  // The material's application feeds the matrix uniforms when it is not current yet.
  material->evaluate();
  GlMeshEmitter gl;
  emitFaces(gl);
  // Selected again so that the pop undoes the push above, whichever stack was selected in the
  // meantime.
  matrixSelect(kMatrixModel);
  matrixPop();
}
