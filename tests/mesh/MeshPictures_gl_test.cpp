// Each mesh kind in a small scene of its own (tests/data/scenes/meshes), rendered by the
// headless capture as the show draws a frame, written to build/tests/mesh_pictures/NAME.png,
// and measured: the covered pixels must fill the projected bounds of the mesh's own vertices
// under the scene's camera and transforms.

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FrameCapture.h"
#include "app/ZPlayer.h"
#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"
#include "contentc/TextFile.h"
#include "gpu/MatrixProbe.h"
#include "mesh/VertexRecorder.h"
#include "mesh/ZDrawCube.h"
#include "mesh/ZMeshNode.h"
#include "mesh/ZSpawn.h"
#include "platform/PngFile.h"
#include "render/Transforms.h"
#include "render/ZText.h"
#include "scene/ZNode.h"
#include "support/StartUpRelease.h"

namespace {

constexpr int kWidth = 160, kHeight = 120;
const std::string kFixtureDir = SILLOW_TEST_DATA_DIR "/scenes/meshes";

// The fixtures' chain on page 8: the mesh at row 37, its rotation and translation below it,
// the root camera at row 40.
ZNode* chain(int row) { return gScene->pages[8]->cell(1, row); }

struct Placed {
  Matrix4 model;
  std::vector<Vec3> points;
};

std::vector<Vec3> positions(const VertexRecorder& out) {
  std::vector<Vec3> points;
  for (const RecordedBatch& b : out.batches)
    for (const RecordedVertex& v : b.vertices) points.push_back(v.position);
  return points;
}

std::vector<Vec3> meshPoints(ZNode* mesh) {
  VertexRecorder out;
  static_cast<ZMeshNode*>(mesh)->emit(out);
  return positions(out);
}

// The subtree of the spawn: records the model matrix of every copy.
class ModelProbe : public ZNode {
 public:
  ModelProbe() : ZNode(1, 132, "") {}
  void evaluate() override { seen.push_back(currentModel()); }
  std::vector<Matrix4> seen;
};

// Where each fixture's geometry is, as points with the model matrix they are drawn with.
std::vector<Placed> geometry(const Matrix4& parent) {
  ZNode* mesh = chain(37);
  switch (mesh->typeId) {
    case 130: {  // the cube under its own transform
      Matrix4 own = matTranslation(paramFloat(mesh, 0), paramFloat(mesh, 1), paramFloat(mesh, 2));
      own = matProduct(own, matRotationX(degreesToRadians(paramFloat(mesh, 3))));
      own = matProduct(own, matRotationY(degreesToRadians(paramFloat(mesh, 4))));
      own = matProduct(own, matRotationZ(degreesToRadians(paramFloat(mesh, 5))));
      VertexRecorder out;
      ZDrawCube::emitFaces(out);
      return {{matProduct(parent, own), positions(out)}};
    }
    case 136: {  // the glyphs' ink boxes, one after the other along the advances plus the spacing
      ZText* text = static_cast<ZText*>(mesh);
      std::vector<Vec3> corners;
      float x = 0.0f;
      for (const char* p = text->params[0]->text; *p; ++p) {
        const platform::GlyphMetrics& g = text->font->glyphMetrics[static_cast<unsigned char>(*p)];
        const float left = x + g.glyphOriginX, top = g.glyphOriginY;
        corners.push_back({left, top, 0});
        corners.push_back({left + g.blackBoxX, top - g.blackBoxY, 0});
        x += g.cellIncX + text->font->spacing;
      }
      return {{parent, corners}};
    }
    case 138: {  // every copy of the subtree: a scale over a mesh
      ZSpawn* spawn = static_cast<ZSpawn*>(mesh);
      ZNode* subtree = spawn->inputs[0];
      const Matrix4 scale = static_cast<ZScale*>(subtree)->matrix();
      ModelProbe probe;
      spawn->inputs[0] = &probe;
      gRenderContext->stacks[kMatrixModel][0] = parent;
      VertexRecorder colors;
      spawn->drawCopies(colors);
      spawn->inputs[0] = subtree;
      std::vector<Placed> copies;
      const std::vector<Vec3> points = meshPoints(subtree->inputs[0]);
      for (const Matrix4& model : probe.seen) copies.push_back({matProduct(model, scale), points});
      return copies;
    }
  }
  return {{parent, meshPoints(mesh)}};
}

struct Bounds {
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  void add(float x, float y) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

// The projected bounds in pixels, top row 0.
Bounds projectedBounds(const std::vector<Placed>& placed, const Matrix4& projection) {
  Bounds b;
  for (const Placed& p : placed) {
    const Matrix4 mvp = matProduct(projection, p.model);
    for (const Vec3& v : p.points) {
      const Vec4 clip = applyToPoint(mvp, v.x, v.y, v.z);
      b.add((clip.x / clip.w + 1.0f) * 0.5f * kWidth, (1.0f - clip.y / clip.w) * 0.5f * kHeight);
    }
  }
  return b;
}

class MeshPicture : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override {
    releaseStartUp();
    delete gPlayer;  // made by the capture
    gPlayer = nullptr;
  }
};

TEST_P(MeshPicture, CoveredPixelsFillTheProjectedBoundsOfTheMesh) {
  const std::string name = GetParam();
  std::string sceneText, songText, error;
  ASSERT_TRUE(readTextFile(kFixtureDir + "/" + name + ".scene", &sceneText));
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song", &songText));
  CompiledScene scene;
  ASSERT_TRUE(compileScene(sceneText, kFixtureDir + "/" + name + ".scene", kFixtureDir, scene, error)) << error;
  CompiledSong song;
  std::vector<std::string> songErrors;
  ASSERT_TRUE(compileSong(songText, "two-channels.song", song, songErrors));

  FrameCapture capture;
  ASSERT_TRUE(capture.start(kWidth, kHeight, scene.packed(), song.packed(), &error)) << error;
  std::vector<uint8_t> rgb;
  capture.renderFrame(0.0f, &rgb);
  const std::string pictures = SILLOW_BINARY_DIR "/tests/mesh_pictures";
  std::filesystem::create_directories(pictures);
  ASSERT_TRUE(platform::writePngRgb(pictures + "/" + name + ".png", kWidth, kHeight, rgb.data(), &error)) << error;

  ZNode* camera = chain(40);
  const Matrix4 projection = matPerspective(paramFloat(camera, 0), static_cast<float>(kWidth) / kHeight,
                                            paramFloat(camera, 1), paramFloat(camera, 2));
  const Matrix4 parent =
      matProduct(static_cast<ZTranslate*>(chain(39))->matrix(), static_cast<ZRotate*>(chain(38))->matrix());
  const Bounds expected = projectedBounds(geometry(parent), projection);

  // A flat material paints every covered pixel in its colour.
  ZNode* material = resolve(chain(37)->inputs[0]);
  const bool flat = material && material->typeId == 35 && material->paramCount > 3;
  Bounds covered;
  int count = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &rgb[(y * kWidth + x) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      ++count;
      covered.add(static_cast<float>(x), static_cast<float>(y));
      covered.add(static_cast<float>(x + 1), static_cast<float>(y + 1));
      if (flat) {
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(p[c], material->params[3]->vectorValue[c] * 255.0f, 1.0f) << "pixel " << x << "," << y;
      }
    }
  }
  ASSERT_GT(count, 0) << "nothing drawn";
  EXPECT_NEAR(covered.left, expected.left, 1.0f);
  EXPECT_NEAR(covered.right, expected.right, 1.0f);
  EXPECT_NEAR(covered.top, expected.top, 1.0f);
  EXPECT_NEAR(covered.bottom, expected.bottom, 1.0f);
  EXPECT_GT(expected.left, 0.0f) << "the fixture's mesh lies inside the frame";
  EXPECT_LT(expected.right, static_cast<float>(kWidth));
  EXPECT_GT(expected.top, 0.0f);
  EXPECT_LT(expected.bottom, static_cast<float>(kHeight));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MeshPicture,
                         ::testing::Values("plane", "cube", "sphere", "superellipsoid", "supershape", "spawn", "text"));

}  // namespace
