/*
 * Checks when mesh nodes build, keep and replace their GL display list, by watching the list and
 * dirty fields and counting the pixels a draw lights. Counting pixels evaluates the node, so each
 * count may also rebuild a dirty mesh; the order of counts and field checks matters.
 */
#include "mesh/ZMeshNode.h"

#include <gtest/gtest.h>

#include "mesh/ZPlane.h"
#include "mesh/ZSubDivSphere.h"
#include "mesh/MeshGlFixture.h"

namespace {

using MeshListGl = GlProgramTest;

// Seen through a scale of 0.9, so that the unit shapes stay inside the frame.
int litPixels(ZNode* node) { return litPixels(node, matScale(0.9f, 0.9f, 0.9f)); }

TEST_F(MeshListGl, PrecalcBuildsTheListAndAnInvalidatedMeshRebuildsItOnItsNextEvaluation) {
  ZSubDivSphere* sphere = nodes.keep(new ZSubDivSphere());
  setInputs(sphere, {whiteMaterial(nodes)});
  sphere->params[0]->intValue = 0;
  sphere->precalc();
  ASSERT_NE(sphere->list, -1);
  EXPECT_FALSE(sphere->dirty);
  EXPECT_TRUE(glIsList(sphere->list));
  const int first = sphere->list;
  const int octahedron = litPixels(sphere);
  EXPECT_EQ(sphere->list, first) << "a clean mesh keeps its list";

  // Seen along z the octahedron is a rhombus of half-diagonals 1 and sqrt(2) / 2, the level 4
  // sphere nearly the unit disc (both scaled by 0.9).
  const float pixelsPerUnit = 128.0f;
  // The rhombus area is 2 × 1 × 0.7071 = 1.414; scaled by 0.81 (0.9 squared) and 128 × 128 pixels
  // per square unit, that is about 18768 pixels.
  EXPECT_NEAR(octahedron, 2 * 0.70710677f * 0.81f * pixelsPerUnit * pixelsPerUnit, 600);
  sphere->params[0]->intValue = 4;
  EXPECT_EQ(litPixels(sphere), octahedron) << "a new level waits for invalidate";
  sphere->invalidate(0);
  EXPECT_TRUE(sphere->dirty);
  const int round = litPixels(sphere);
  EXPECT_FALSE(sphere->dirty);
  EXPECT_EQ(sphere->level, 4);
  EXPECT_NEAR(round, 3.14159f * 0.81f * pixelsPerUnit * pixelsPerUnit, 600);
  EXPECT_TRUE(glIsList(sphere->list));
  // GL may hand a freed list name out again, so the old name can be tested as deleted only when
  // the new one differs.
  if (sphere->list != first) {
    EXPECT_FALSE(glIsList(first)) << "the previous list is deleted";
  }
}

TEST_F(MeshListGl, WithoutAMaterialTheSphereStillBuildsButThePlaneDoesNot) {
  ZNode* notMaterial = linkedProgram(nodes, "void main() { gl_FragColor = vec4(1.0); }");
  ZSubDivSphere* sphere = nodes.keep(new ZSubDivSphere());
  setInputs(sphere, {notMaterial});
  ZPlane* plane = nodes.keep(new ZPlane());
  plane->params[0]->intValue = 1;
  plane->params[1]->intValue = 1;
  setInputs(plane, {notMaterial});

  EXPECT_EQ(litPixels(sphere), 0);
  EXPECT_FALSE(sphere->dirty);
  EXPECT_TRUE(glIsList(sphere->list));
  EXPECT_EQ(litPixels(plane), 0);
  EXPECT_TRUE(plane->dirty);
  EXPECT_EQ(plane->list, -1);

  // The plane stayed dirty after its failed build, so swapping the input is enough for the next
  // draw to build it, with no invalidate. Its 2 × 2 square then covers about 53084 pixels.
  setInputs(plane, {whiteMaterial(nodes)});
  EXPECT_NEAR(litPixels(plane), 4 * 0.81f * 128 * 128, 600);
  EXPECT_FALSE(plane->dirty);
}

}  // namespace
