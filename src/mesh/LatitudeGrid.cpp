/*
 * Walks a latitude-longitude grid and sends it to a MeshEmitter as a band of quads and two
 * triangle fans, with the gridVertex callback supplying every vertex but the apexes.
 */
#include "mesh/LatitudeGrid.h"

#include "gpu/Matrix.h"

float gridLatitude(int i, int rings) {
  return static_cast<float>(i) / static_cast<float>(rings) * kPi - kPi / 2.0f;
}

float gridLongitude(int j, int segments) {
  return static_cast<float>(j) / static_cast<float>(segments) * (2.0f * kPi) - kPi;
}

void emitLatitudeGrid(MeshEmitter& out, int rings, int segments, const GridVertex& gridVertex,
                      const float southApex[3], const float northApex[3]) {
  out.begin(kMeshQuads);
  if (rings > 2) {
    // With rings = 4, i takes 1 and 2, so the quads span rows 1 to 3.
    for (int i = 1; i <= rings - 2; ++i) {
      for (int j = 0; j < segments; ++j) {
        gridVertex(i, j);
        gridVertex(i, j + 1);
        gridVertex(i + 1, j + 1);
        gridVertex(i + 1, j);
      }
    }
  }
  out.end();

  out.begin(kMeshTriangles);
  // The south fan takes j + 1 before j and the north fan the reverse, so both wind like the quads.
  for (int j = 0; j < segments; ++j) {
    out.normal(0.0f, 0.0f, -1.0f);
    out.vertex(southApex[0], southApex[1], southApex[2]);
    gridVertex(1, j + 1);
    gridVertex(1, j);
  }
  for (int j = 0; j < segments; ++j) {
    out.normal(0.0f, 0.0f, 1.0f);
    out.vertex(northApex[0], northApex[1], northApex[2]);
    gridVertex(rings - 1, j);
    gridVertex(rings - 1, j + 1);
  }
  out.end();
}
