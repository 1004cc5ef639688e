/*
 * Emits the sphere at several subdivision levels into a recorder and checks triangle count, unit
 * radius, normals and winding, then pins down a few exact corners so that the order of faces and
 * subtriangles is fixed too.
 */
#include "mesh/ZSubDivSphere.h"

#include <gtest/gtest.h>

#include "mesh/VertexRecorder.h"

namespace {

class SphereTest : public MeshTest {};

RecordedBatch sphereBatch(int level) {
  ZSubDivSphere sphere;
  sphere.params[0]->intValue = level;
  VertexRecorder out;
  sphere.emit(out);
  // The level field takes the parameter as it is, even when negative: at -2 it holds -2 while
  // eight triangles are emitted.
  EXPECT_EQ(sphere.level, level);
  EXPECT_EQ(out.batches.size(), 1u);
  return out.batches.empty() ? RecordedBatch{kMeshTriangles, {}} : out.batches[0];
}

TEST_F(SphereTest, EachLevelQuadruplesTheTrianglesOnTheUnitSphereWoundOutward) {
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const RecordedBatch batch = sphereBatch(level);
    EXPECT_EQ(batch.primitive, kMeshTriangles);
    const auto triangles = polygons(batch);
    // Shifting by 2 * level multiplies by 4 per level: 8, 32, 128, 512, 2048.
    EXPECT_EQ(triangles.size(), static_cast<size_t>(8) << (2 * level));
    for (const auto& t : triangles) {
      for (const RecordedVertex& v : t) {
        EXPECT_EQ(v.normal, v.position);
        EXPECT_NEAR(length(v.position), 1.0f, 2e-7f);
      }
      const Vec3 n = cross(sub(t[1].position, t[0].position), sub(t[2].position, t[0].position));
      EXPECT_GT(dot(n, t[0].position), 0.0f) << "wound clockwise seen from outside";
    }
  }
}

TEST_F(SphereTest, LevelOneStartsWithTheCornerTriangleAtTheTopOfTheFirstFace) {
  const auto triangles = polygons(sphereBatch(1));
  ASSERT_EQ(triangles.size(), 32u);
  const float s = 0.70710677f;
  // This is the midpoint of the top (0, 1, 0) and the front left corner (-s, 0, s), pushed out to
  // the sphere. Before that its length is only about 0.707.
  const Vec4 left = vecNormalize({-s / 2, 0.5f, s / 2, 0});
  const Vec4 right = vecNormalize({s / 2, 0.5f, s / 2, 0});
  EXPECT_EQ(triangles[0][0].position, (Vec3{0, 1, 0}));
  EXPECT_EQ(triangles[0][1].position, (Vec3{left.x, left.y, left.z}));
  EXPECT_EQ(triangles[0][2].position, (Vec3{right.x, right.y, right.z}));
  // The bare octahedron at level 0, face 1: top, front left, front right.
  const auto octahedron = polygons(sphereBatch(0));
  EXPECT_EQ(octahedron[0][1].position, (Vec3{-s, 0, s}));
  EXPECT_EQ(octahedron[7][2].position, (Vec3{s, 0, s}));
}

TEST_F(SphereTest, NegativeLevelDrawsTheOctahedron) {
  EXPECT_EQ(polygons(sphereBatch(-2)).size(), 8u);
}

}  // namespace
