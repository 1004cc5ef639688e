// Mesh sizes that once hung, overflowed the stack or took gigabytes (as a hand-edited array
// could still hold them) build the largest mesh of the vertex budget instead; negative
// sizes build an empty or minimal one.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "mesh/MeshParameters.h"
#include "mesh/VertexCounter.h"
#include "mesh/VertexRecorder.h"
#include "mesh/ZPlane.h"
#include "mesh/ZSubDivSphere.h"
#include "mesh/ZSuperEllipsoid.h"
#include "mesh/ZSupershape3D.h"

namespace {

class MeshBudgetTest : public MeshTest {};

// Quads between the caps' rings and the two caps' fans of a latitude grid.
constexpr long gridVertices(long rings, long segments) { return 4 * (rings > 2 ? rings - 2 : 0) * segments + 6 * segments; }

TEST_F(MeshBudgetTest, SizesPastTheBudgetBuildTheLargestMeshWithinIt) {
  using Sizes = std::function<void(ZMeshNode&)>;
  const struct {
    const char* what;
    std::function<ZMeshNode*()> make;
    Sizes sizes;
    long vertices;
  } cases[] = {
      {"sphere of level 2147483647", [] { return new ZSubDivSphere; }, [](ZMeshNode& m) { m.params[0]->intValue = INT_MAX; },
       3L * 8 << 2 * SphereParameters::kMaxLevel},
      {"sphere of level 20", [] { return new ZSubDivSphere; }, [](ZMeshNode& m) { m.params[0]->intValue = 20; },
       3L * 8 << 2 * SphereParameters::kMaxLevel},
      {"sphere of level -5", [] { return new ZSubDivSphere; }, [](ZMeshNode& m) { m.params[0]->intValue = -5; }, 24},
      {"plane of 100000 x 100000", [] { return new ZPlane; },
       [](ZMeshNode& m) { m.params[0]->intValue = m.params[1]->intValue = 100000; }, 4L * 1024 * 1024},
      {"plane of -3 x 100000", [] { return new ZPlane; },
       [](ZMeshNode& m) {
         m.params[0]->intValue = -3;
         m.params[1]->intValue = 100000;
       },
       0},
      {"superellipsoid of 100000 rings and segments", [] { return new ZSuperEllipsoid; },
       [](ZMeshNode& m) {
         for (int i = 0; i < 5; ++i) m.params[i]->floatValue = 1.0f;
         m.params[5]->intValue = m.params[6]->intValue = 100000;
       },
       gridVertices(kMaxGridSteps, kMaxGridSteps)},
      {"supershape of INT_MIN rings", [] { return new ZSupershape3D; },
       [](ZMeshNode& m) {
         for (int i = 0; i < 14; ++i) m.params[i]->floatValue = 1.0f;
         m.params[14]->intValue = INT_MIN;
         m.params[15]->intValue = 100000;
       },
       gridVertices(0, kMaxGridSteps)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ZMeshNode> mesh(c.make());
    c.sizes(*mesh);
    mesh->invalidate(0);
    VertexCounter counter;
    mesh->emit(counter);
    EXPECT_EQ(counter.vertices, c.vertices);
    EXPECT_LE(counter.vertices, kMeshVertexBudget);
  }
}

}  // namespace
