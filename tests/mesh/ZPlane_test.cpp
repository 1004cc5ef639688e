/*
 * Emits planes of given column and row counts straight into a recorder, without GL, and checks the
 * order, corners and winding of the quads. The expected texture coordinates use the same float
 * divisions in the same rounding mode as the fixture sets, which is what lets the comparisons be
 * exact.
 */
#include "mesh/ZPlane.h"

#include <gtest/gtest.h>

#include "mesh/VertexRecorder.h"

namespace {

class PlaneTest : public MeshTest {};

RecordedBatch planeBatch(int columns, int rows) {
  ZPlane plane;
  plane.params[0]->intValue = columns;
  plane.params[1]->intValue = rows;
  VertexRecorder out;
  plane.emit(out);
  EXPECT_EQ(out.batches.size(), 1u);
  // EXPECT records a missing batch but does not stop the helper, so an empty batch is returned
  // instead of indexing an empty vector.
  return out.batches.empty() ? RecordedBatch{kMeshQuads, {}} : out.batches[0];
}

TEST_F(PlaneTest, QuadsRunRowByRowWithTextureCoordinatesSpanningZeroToOne) {
  for (auto [columns, rows] : {std::pair{1, 1}, {4, 2}, {3, 5}, {7, 3}}) {
    SCOPED_TRACE(testing::Message() << columns << " x " << rows);
    const RecordedBatch batch = planeBatch(columns, rows);
    EXPECT_EQ(batch.primitive, kMeshQuads);
    const auto quads = polygons(batch);
    ASSERT_EQ(quads.size(), static_cast<size_t>(columns * rows));
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < columns; ++j) {
        // Rows are the outer order: in a 4 × 2 plane, row 1, column 3 is quad 1 * 4 + 3 = 7.
        const auto& quad = quads[i * columns + j];
        const float uL = static_cast<float>(j) / static_cast<float>(columns);
        const float uR = static_cast<float>(j + 1) / static_cast<float>(columns);
        const float vB = static_cast<float>(i) / static_cast<float>(rows);
        const float vT = static_cast<float>(i + 1) / static_cast<float>(rows);
        const float corners[4][2] = {{uL, vB}, {uR, vB}, {uR, vT}, {uL, vT}};
        for (int k = 0; k < 4; ++k) {
          const RecordedVertex& v = quad[k];
          EXPECT_EQ(v.u, corners[k][0]) << i << "," << j << " corner " << k;
          EXPECT_EQ(v.v, corners[k][1]) << i << "," << j << " corner " << k;
          // Position is derived from the recorded texture coordinate, mapping 0 to 1 onto -1 to 1:
          // u = 0.75 gives x = 0.5.
          EXPECT_EQ(v.position, (Vec3{2 * v.u - 1, 2 * v.v - 1, 0})) << i << "," << j << " corner " << k;
          EXPECT_EQ(v.normal, (Vec3{0, 0, 1}));
        }
      }
    }
    // The corners of the whole plane are (-1, -1) and (1, 1).
    EXPECT_EQ(quads.front()[0].position, (Vec3{-1, -1, 0}));
    EXPECT_EQ(quads.back()[2].position, (Vec3{1, 1, 0}));
  }
}

TEST_F(PlaneTest, FourColumnsTwoRowsGiveEightQuadsWithRowOneColumnThreeAtTheTopRight) {
  const auto quads = polygons(planeBatch(4, 2));
  ASSERT_EQ(quads.size(), 8u);
  // Column 3 of 4 spans u from 0.75 to 1, so x from 0.5 to 1; row 1 of 2 spans v from 0.5 to 1, so
  // y from 0 to 1.
  const auto& quad = quads[1 * 4 + 3];
  EXPECT_EQ(quad[0].position, (Vec3{0.5f, 0, 0}));
  EXPECT_EQ(quad[1].position, (Vec3{1, 0, 0}));
  EXPECT_EQ(quad[2].position, (Vec3{1, 1, 0}));
  EXPECT_EQ(quad[3].position, (Vec3{0.5f, 1, 0}));
  // Counter-clockwise seen from +z.
  for (const auto& q : quads)
    EXPECT_GT(cross(sub(q[1].position, q[0].position), sub(q[2].position, q[0].position)).z, 0.0f);
}

TEST_F(PlaneTest, NoColumnsOrRowsEmitAnEmptyBatch) {
  EXPECT_TRUE(planeBatch(0, 3).vertices.empty());
  // A negative count must behave like zero: the batch is still begun and ended, but holds no
  // vertices.
  EXPECT_TRUE(planeBatch(3, -1).vertices.empty());
}

}  // namespace
