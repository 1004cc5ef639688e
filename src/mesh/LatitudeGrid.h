#pragma once
// The latitude-longitude grid shared by the superellipsoid and the supershape: latitude
// index i = 0 … rings runs from the south pole to the north pole, longitude index
// j = 0 … segments once around (the seam j = segments repeats j = 0).

#include <functional>

#include "mesh/MeshEmitter.h"

// i / rings · π - π/2, in single precision.
float gridLatitude(int i, int rings);
// j / segments · 2π - π, in single precision.
float gridLongitude(int j, int segments);

// Emits grid vertex (i, j): its normal, then its position.
using GridVertex = std::function<void(int i, int j)>;

// Quads over latitude rows 1 … rings - 2 (none unless rings > 2), then triangle fans closing
// the south cap at row 1 and the north cap at row rings - 1, with the apexes at the given
// positions and normals (0, 0, -1) and (0, 0, 1). The pole rows themselves are never emitted.
void emitLatitudeGrid(MeshEmitter& out, int rings, int segments, const GridVertex& gridVertex,
                      const float southApex[3], const float northApex[3]);
