#include <gtest/gtest.h>

#include "gpu/MatrixProbe.h"
#include "mesh/MeshGlFixture.h"
#include "mesh/ZDrawCube.h"
#include "scene/StructuralNodes.h"

namespace {

using CubeGl = GlProgramTest;

constexpr int kHalf = kMeshFrame / 2;

ZDrawCube* cubeAt(OwnedNodes& nodes, float x, ZNode* material) {
  ZDrawCube* cube = nodes.keep(new ZDrawCube());
  cube->params[0]->floatValue = x;
  setInputs(cube, {material});
  return cube;
}

// Cubes of half-width 0.25 after a scale of 0.25: one unit of x is an eighth of the frame.
const Matrix4 kQuarter = matScale(0.25f, 0.25f, 0.25f);

TEST_F(CubeGl, DrawsAtItsOwnTranslationOnlyOverAMaterial) {
  ZMaterial* material = whiteMaterial(nodes);
  const int right = litPixels(cubeAt(nodes, 2, material), kQuarter, kHalf, kMeshFrame);
  EXPECT_NEAR(right, (kMeshFrame / 4) * (kMeshFrame / 4), 2 * kMeshFrame / 4);
  EXPECT_EQ(litPixels(cubeAt(nodes, 2, material), kQuarter, 0, kHalf), 0);

  ZDrawCube* overProgram = cubeAt(nodes, 2, resolve(material->inputs[0]));
  rc()->stacks[kMatrixModel][1] = matTranslation(7, 7, 7);
  EXPECT_EQ(litPixels(overProgram, kQuarter), 0);
  expectMatrixEq(rc()->stacks[kMatrixModel][1], matTranslation(7, 7, 7));
}

// The material feeds the matrices only when it becomes current: a second cube right after
// the first, with the same material, is drawn with the first cube's matrices.
TEST_F(CubeGl, SecondCubeUnderTheCurrentMaterialKeepsTheFirstCubesMatrices) {
  ZMaterial* material = whiteMaterial(nodes);
  ZFunction* both = nodes.keep(new ZFunction());
  setInputs(both, {cubeAt(nodes, 2, material), cubeAt(nodes, -2, material)});
  const int left = litPixels(both, kQuarter, 0, kHalf);
  const int right = litPixels(both, kQuarter, kHalf, kMeshFrame);
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_GT(litPixels(both->inputs[1], kQuarter, 0, kHalf), 0) << "alone, the second cube draws on the left";
}

}  // namespace
