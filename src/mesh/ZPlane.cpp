/*
 * Generates a flat grid of quads for the display list that the base class compiles. Unlike the
 * base, evaluate looks for the material before building, so a dirty plane without one stays dirty.
 */
#include "mesh/ZPlane.h"

#include <algorithm>

#include "mesh/MeshParameters.h"
#include "platform/GlEntryPoints.h"
#include "render/ZMaterial.h"

void ZPlane::evaluate() {
  ZMaterial* material = resolveMaterial(input(0));
  if (!material) return;
  material->evaluate();
  if (dirty) build();
  glCallList(list);
}

void ZPlane::emit(MeshEmitter& out) {
  using P = PlaneParameters;
  // A zero or negative count leaves the loops unentered, so nothing is divided by it and the
  // primitive is empty.
  const int columns = std::min(paramInt(this, P::kColumns), P::kMaxDivisions);
  const int rows = std::min(paramInt(this, P::kRows), P::kMaxDivisions);
  const float nx = static_cast<float>(columns);
  const float ny = static_cast<float>(rows);
  out.begin(kMeshQuads);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // With 4 columns, j = 1 gives uL = 0.25 and uR = 0.5, so x runs from -0.5 to 0. The next
      // quad computes the same quotient for the shared edge, so no gap opens.
      const float uL = static_cast<float>(j) / nx;
      const float uR = static_cast<float>(j + 1) / nx;
      const float vB = static_cast<float>(i) / ny;
      const float vT = static_cast<float>(i + 1) / ny;
      out.normal(0.0f, 0.0f, 1.0f);
      out.texCoord(uL, vB);
      out.vertex(2.0f * uL - 1.0f, 2.0f * vB - 1.0f, 0.0f);
      out.texCoord(uR, vB);
      out.vertex(2.0f * uR - 1.0f, 2.0f * vB - 1.0f, 0.0f);
      out.texCoord(uR, vT);
      out.vertex(2.0f * uR - 1.0f, 2.0f * vT - 1.0f, 0.0f);
      out.texCoord(uL, vT);
      out.vertex(2.0f * uL - 1.0f, 2.0f * vT - 1.0f, 0.0f);
    }
  }
  out.end();
}
