/*
 * Records what the cube's static face emitter sends and checks the one quad batch face by face
 * against fixed tables of normals and colours. The faces must arrive in table order, +x, -x, +y,
 * -y, +z, -z, since the face index picks the expected row.
 */
#include "mesh/ZDrawCube.h"

#include <gtest/gtest.h>

#include "mesh/VertexRecorder.h"

namespace {

TEST(CubeFaces, SixFacesOfTheUnitCubeEachCounterClockwiseFromOutsideInItsOwnColour) {
  VertexRecorder out;
  ZDrawCube::emitFaces(out);
  ASSERT_EQ(out.batches.size(), 1u);
  EXPECT_EQ(out.batches[0].primitive, kMeshQuads);
  const auto faces = polygons(out.batches[0]);
  ASSERT_EQ(faces.size(), 6u);
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const float colors[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  for (int f = 0; f < 6; ++f) {
    SCOPED_TRACE(testing::Message() << "face " << f);
    const auto& face = faces[f];
    for (const RecordedVertex& v : face) {
      EXPECT_EQ(v.normal, normals[f]);
      EXPECT_EQ(dot(v.position, normals[f]), 1.0f) << "corner off the face's plane";
      EXPECT_EQ(std::fabs(v.position.x) + std::fabs(v.position.y) + std::fabs(v.position.z), 3.0f);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(v.color[c], colors[f][c]);
      EXPECT_EQ(v.color[3], 1.0f);
    }
    // Every turn of the quad winds the same way about the outward normal: convex and counter-clockwise.
    for (int k = 0; k < 4; ++k) {
      const Vec3 e1 = sub(face[(k + 1) % 4].position, face[k].position);
      const Vec3 e2 = sub(face[(k + 2) % 4].position, face[(k + 1) % 4].position);
      // Consecutive edges of a face are perpendicular and 2 long, so on face 0 edges (0, 2, 0) and
      // (0, 0, 2) cross to (4, 0, 0), and the dot with (1, 0, 0) is 4. A clockwise turn would give
      // -4.
      EXPECT_EQ(dot(cross(e1, e2), normals[f]), 4.0f) << "turn " << k;
    }
  }
}

}  // namespace
