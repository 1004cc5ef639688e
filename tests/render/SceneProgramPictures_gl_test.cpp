// Each scene program drawn in its fixture scene (tests/data/scenes/programs), started and
// drawn as the show does; the frame is written to build/tests/pictures/NAME.png. Its
// coverage is compared with where the CPU puts the fixture's mesh through the program's
// formulas: pixels a pixel or more inside the projected polygons must be drawn, pixels a
// pixel or more outside them must stay black.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/FrameCapture.h"
#include "app/WindowShell.h"
#include "app/ZPlayer.h"
#include "contentc/SceneCompiler.h"
#include "contentc/TextFile.h"
#include "factories/SceneLoader.h"
#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/Programs.h"
#include "mesh/CopyProbe.h"
#include "mesh/VertexRecorder.h"
#include "mesh/ZMeshNode.h"
#include "mesh/ZSpawn.h"
#include "music/PackedSong.h"
#include "platform/PngFile.h"
#include "render/GlShaderBackend.h"
#include "render/ProgramNodes.h"
#include "render/SceneShaderReference.h"
#include "support/GlTestContext.h"
#include "support/StartUpRelease.h"

namespace {

namespace ref = sceneref;

constexpr int kSize = 256;  // the test context's window
const Matrix4 kProjection = matPerspective(60, 1, 1, 200);  // every fixture's camera

struct Frame {
  std::vector<uint8_t> rgb;  // top row first
  // Pixel (x, y) with y counted from the bottom, as GL counts.
  std::array<int, 3> at(int x, int y) const {
    const uint8_t* p = &rgb[((kSize - 1 - y) * kSize + x) * 3];
    return {p[0], p[1], p[2]};
  }
  bool drawn(int x, int y) const {
    auto c = at(x, y);
    return std::max({c[0], c[1], c[2]}) > 3;
  }
};

std::string messages;
void collect(const char* text) { messages += std::string(text) + "\n"; }

// The arrays of the loaded fixture: the scene keeps pointers into them.
std::unique_ptr<CompiledScene> loadedArrays;

// Compiles and starts the fixture as the show starts up (capture mode, no song), draws one
// frame, writes it as a PNG and returns it. The scene stays loaded in gScene until the test ends.
Frame renderFixture(const std::string& name) {
  const std::string path = std::string(SILLOW_TEST_DATA_DIR) + "/scenes/programs/" + name + ".scene";
  std::string text, error;
  EXPECT_TRUE(readTextFile(path, &text)) << path;
  loadedArrays = std::make_unique<CompiledScene>();
  CompiledScene* compiled = loadedArrays.get();
  EXPECT_TRUE(compileScene(text, path, std::string(SILLOW_SOURCE_DIR) + "/content/shaders", *compiled, error))
      << error;

  resizeWindow(kSize, kSize);
  gScene = new ZScene();
  if (!gRenderContext) gRenderContext = new ZRenderContext();
  gPlayer = new ZPlayer();
  gPlayer->capture = true;
  messages.clear();
  auto* savedLog = gShaderLogMessage;
  auto* savedScene = gSceneMessage;
  gShaderLogMessage = collect;
  gSceneMessage = collect;
  PackedSong noSong = {};
  noSong.tempo = 138;
  GlShaderBackend backend;
  gPlayer->startUp(compiled->packed(), noSong, backend);
  gShaderLogMessage = savedLog;
  gSceneMessage = savedScene;
  EXPECT_EQ(messages, "") << "no compile log and no missing parameter";

  gPlayer->draw();
  Frame frame;
  readBackFrame(kSize, kSize, &frame.rgb);
  const std::string dir = std::string(SILLOW_BINARY_DIR) + "/tests/pictures";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(platform::writePngRgb(dir + "/" + name + ".png", kSize, kSize, frame.rgb.data(), &error)) << error;
  return frame;
}

ZNode* fixtureNode(int column, int row) { return gScene->pages[8]->cell(column, row); }

// The polygons a mesh node of the loaded fixture emits.
std::vector<std::vector<RecordedVertex>> meshPolygons(int column, int row) {
  VertexRecorder recorder;
  static_cast<ZMeshNode*>(fixtureNode(column, row))->emit(recorder);
  std::vector<std::vector<RecordedVertex>> all;
  for (const RecordedBatch& batch : recorder.batches)
    for (auto& polygon : polygons(batch)) all.push_back(polygon);
  return all;
}

// The model matrix and colour of every copy the fixture's spawn node draws under parent.
std::vector<SeenCopy> spawnedCopies(int column, int row, const Matrix4& parent) {
  auto* spawn = static_cast<ZSpawn*>(fixtureNode(column, row));
  VertexRecorder colors;
  CopyProbe probe(colors);
  ZNode* subtree = spawn->inputs[0];
  spawn->inputs[0] = &probe;
  resetRenderState();
  matrixSelect(kMatrixModel);
  matrixMultiply(parent);
  spawn->drawCopies(colors);
  spawn->inputs[0] = subtree;
  resetRenderState();
  return probe.seen;
}

std::array<float, 2> window(const ref::Vec4& clip) {
  return {(clip[0] / clip[3] * 0.5f + 0.5f) * kSize, (clip[1] / clip[3] * 0.5f + 0.5f) * kSize};
}

// Expected coverage: the pixels whose centres the projected polygons cover. A pixel must be
// drawn when its centre and its eight neighbours' are covered, and stay black when none of
// them is; along the edges either will do.
class Coverage {
 public:
  // A convex polygon given in clip space; all its corners must lie in front of the eye.
  void add(const std::vector<ref::Vec4>& clip) {
    std::vector<std::array<float, 2>> p;
    for (const ref::Vec4& c : clip) p.push_back(window(c));
    float area = 0;
    float x0 = kSize, y0 = kSize, x1 = 0, y1 = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      area += a[0] * b[1] - b[0] * a[1];
      x0 = std::min(x0, a[0]), x1 = std::max(x1, a[0]);
      y0 = std::min(y0, a[1]), y1 = std::max(y1, a[1]);
    }
    if (area == 0) return;
    for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(kSize - 1, static_cast<int>(y1)); ++y)
      for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(kSize - 1, static_cast<int>(x1)); ++x) {
        bool inside = true;
        for (size_t i = 0; i < p.size() && inside; ++i) {
          const auto& a = p[i];
          const auto& b = p[(i + 1) % p.size()];
          inside = area * ((b[0] - a[0]) * (y + 0.5f - a[1]) - (b[1] - a[1]) * (x + 0.5f - a[0])) >= 0;
        }
        if (inside) covered_[y * kSize + x] = true;
      }
  }
  // Every polygon of a mesh, each corner put into view space by toView and projected by the
  // fixtures' camera.
  template <typename ToView>
  void addMesh(const std::vector<std::vector<RecordedVertex>>& mesh, ToView toView) {
    for (const auto& polygon : mesh) {
      std::vector<ref::Vec4> clip;
      for (const RecordedVertex& v : polygon) {
        const ref::Vec3 p = toView(ref::Vec3{v.position.x, v.position.y, v.position.z});
        clip.push_back(ref::mul(kProjection, {p[0], p[1], p[2], 1}));
      }
      add(clip);
    }
  }
  void fill() { std::fill(covered_.begin(), covered_.end(), true); }

  // Fails on every pixel that disagrees; returns the number of pixels that must be drawn.
  int check(const Frame& frame) const {
    int mustDraw = 0, wrong = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        int around = 0, count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
            around += covered_[ny * kSize + nx];
            ++count;
          }
        if (around != 0 && around != count) continue;
        const bool want = around == count;
        mustDraw += want;
        if (frame.drawn(x, y) != want && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") from the bottom should be " << (want ? "drawn" : "black");
      }
    EXPECT_EQ(wrong, 0) << "pixels that disagree";
    return mustDraw;
  }

 private:
  std::vector<char> covered_ = std::vector<char>(kSize * kSize, 0);
};

class SceneProgramPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    rounding_ = std::fegetround();
  }
  void TearDown() override {
    std::fesetround(rounding_);
    releaseStartUp();
    delete gPlayer;
    gPlayer = nullptr;
    loadedArrays.reset();
  }

 private:
  int rounding_ = FE_TONEAREST;
};

TEST_F(SceneProgramPictures, BillboardFacesTheEyeWhereItsTranslationPutsIt) {
  Frame frame = renderFixture("billboard");
  const Matrix4 mv = matProduct(matTranslation(1.5f, 0.5f, -6), matRotationY(degreesToRadians(60)));
  const ref::Vec3 f = ref::normalize(ref::xyz(ref::mul(matAffineInverse(mv), {0, 0, 0, 1})));
  const ref::Vec3 up = ref::normalize(ref::cross(f, {1, 0, 0}));
  const ref::Vec3 s = ref::cross(f, up);
  const ref::Vec3 u = ref::cross(s, f);
  Coverage expected;
  expected.addMesh(meshPolygons(1, 37), [&](ref::Vec3 v) {
    const ref::Vec3 turned = ref::add(ref::add(ref::scale(s, v[0]), ref::scale(u, v[1])), ref::scale(f, -v[2]));
    return ref::xyz(ref::mul(mv, {turned[0], turned[1], turned[2], 1}));
  });
  EXPECT_GT(expected.check(frame), 2000);
}

TEST_F(SceneProgramPictures, LitSphereShowsItsColourExactlyOnTheSideAwayFromTheLight) {
  Frame frame = renderFixture("lit_colour");
  const ref::Vec3 centre{0, 0, -5}, light{-4, 4, 0};
  Coverage expected;
  expected.addMesh(meshPolygons(1, 38), [&](ref::Vec3 v) { return ref::add(v, centre); });
  EXPECT_GT(expected.check(frame), 2000);

  // Where the sphere's surface clearly turns away from the light: cColor = (20, 50, 130) / 255.
  int away = 0, lit = 0;
  const float tanHalf = std::tan(degreesToRadians(30));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const ref::Vec3 d =
          ref::normalize({((x + 0.5f) / kSize * 2 - 1) * tanHalf, ((y + 0.5f) / kSize * 2 - 1) * tanHalf, -1});
      const float b = ref::dot(d, centre), disc = b * b - ref::dot(centre, centre) + 1;
      if (disc < 0.05f) continue;
      const ref::Vec3 q = ref::scale(d, b - std::sqrt(disc));
      const float lambert = ref::dot(ref::sub(q, centre), ref::normalize(ref::sub(light, q)));
      if (lambert < -0.2f) {
        EXPECT_EQ(frame.at(x, y), (std::array<int, 3>{20, 50, 130})) << x << ", " << y;
        ++away;
      } else if (lambert > 0.2f) {
        EXPECT_GT(frame.at(x, y)[0], 20 + 0.2 * 0.5 * 255 - 2) << x << ", " << y;
        ++lit;
      }
    }
  EXPECT_GT(away, 300);
  EXPECT_GT(lit, 500);
}

TEST_F(SceneProgramPictures, SkyFillsTheViewWithTheScatteredSunlight) {
  Frame frame = renderFixture("sky");
  Coverage expected;
  expected.fill();
  expected.check(frame);
  // The quad lies 150 units away; each pixel shows the sky along its own ray.
  const ref::Sky sky{0.02f, 0.76f, 0.05f, 0.5f, 1, 0.1f, 1, {6, 5.5f, 5}, {0, 0.3f, -1}};
  const float h = std::tan(degreesToRadians(30)) * 150;
  int worst = 0, darkest = 255, brightest = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const ref::Vec3 v{((x + 0.5f) / kSize * 2 - 1) * h, ((y + 0.5f) / kSize * 2 - 1) * h, -150};
      const ref::Vec4 want = sky.colour(matIdentity(), v, 1);
      for (int k = 0; k < 3; ++k) {
        const int expectedByte = static_cast<int>(std::lround(std::clamp(want[k], 0.0f, 1.0f) * 255));
        worst = std::max(worst, std::abs(frame.at(x, y)[k] - expectedByte));
      }
      darkest = std::min(darkest, frame.at(x, y)[2]);
      brightest = std::max(brightest, frame.at(x, y)[2]);
    }
  EXPECT_LE(worst, 2) << "largest difference from the formula, in 1/255";
  EXPECT_GT(brightest - darkest, 40) << "the glow around the sun stands out";
}

TEST_F(SceneProgramPictures, NoiseDisplacedSphereHasTheSilhouetteOfItsDisplacedMesh) {
  Frame frame = renderFixture("noise_displacement");
  ref::SimplexNoise4 noise(harness::readTexture(gRenderContext->permTexture),
                           harness::readTexture(gRenderContext->gradTexture));
  const float amplitude = 0.15f, roughness = 1.5f, time = 0.7f;
  float lowest = 1, highest = 1;
  Coverage expected;
  // The sphere's normals are its positions.
  expected.addMesh(meshPolygons(1, 38), [&](ref::Vec3 v) {
    const float n = noise({v[0] * roughness, v[1] * roughness, v[2] * roughness, time});
    lowest = std::min(lowest, 1 + n * amplitude);
    highest = std::max(highest, 1 + n * amplitude);
    const ref::Vec3 p = ref::add(v, ref::scale(ref::normalize(v), n * amplitude));
    return ref::Vec3{p[0], p[1], p[2] - 4};
  });
  EXPECT_GT(expected.check(frame), 2000);
  EXPECT_LT(lowest, 0.9f) << "the noise pushes the surface in";
  EXPECT_GT(highest, 1.1f) << "and out";
}

TEST_F(SceneProgramPictures, FallingInstancesShowOnlyTheCopyInItsTimeWindowWithItsHighlight) {
  Frame frame = renderFixture("falling_instances");
  const float time = 1.1666666f;
  const std::vector<SeenCopy> copies = spawnedCopies(1, 37, matTranslation(32, 198, -8));
  // The first five of ten: the spawn's alphas k / 5, put back on ten by fShare 0.5.
  ASSERT_EQ(copies.size(), 5u);
  Coverage expected;
  int inWindow = -1;
  for (size_t k = 0; k < copies.size(); ++k) {
    const float alpha = copies[k].color[3] * 0.5f;
    ASSERT_FLOAT_EQ(alpha, k / 10.0f);
    if (time * 0.3f >= alpha && time * 0.3f - 0.1f <= alpha) inWindow = static_cast<int>(k);
    expected.addMesh(meshPolygons(1, 36), [&](ref::Vec3 v) {
      return ref::fallingInstance(copies[k].model, matIdentity(), v, alpha, time);
    });
  }
  ASSERT_EQ(inWindow, 3);
  EXPECT_GT(expected.check(frame), 2000);

  // Copy 3 flashes: fPingCount 3 of iNumInstances 10 matches its alpha 0.3.
  const ref::Sky sky{0.5f, 0.7f, 0.05f, 3, 0.3f, 0.1f, 10, {5, 4.5f, 4}, {0, 1, -1}};
  const ref::Vec3 centre = ref::fallingInstance(copies[3].model, matIdentity(), {0, 0, 0}, 0.3f, time);
  const auto pixel = window(ref::mul(kProjection, {centre[0], centre[1], centre[2], 1}));
  const ref::Vec4 want = sky.colour(matIdentity(), centre, 0.3f);
  const auto got = frame.at(static_cast<int>(pixel[0]), static_cast<int>(pixel[1]));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], std::min(want[k], 1.0f) * 255, 3) << k;
  EXPECT_NEAR(want[0] - sky.colour(matIdentity(), centre, 0.5f)[0], 0.3f, 1e-5f) << "the reference flashes";
}

TEST_F(SceneProgramPictures, TunnelCopiesStreamToWhereTheirWrappedOffsetPutsThem) {
  Frame frame = renderFixture("tunnel_flow");
  const float time = 9.25f;
  const std::vector<SeenCopy> copies = spawnedCopies(1, 37, matTranslation(0, 0, -310));
  ASSERT_EQ(copies.size(), 40u);
  Coverage expected;
  int shown = 0, beyondFar = 0;
  for (const SeenCopy& copy : copies) {
    // Each copy keeps its z: in front of the far plane it is drawn whole, beyond it not at all.
    const float red = copy.color[0];
    const float z = ref::tunnelFlow(copy.model, matIdentity(), {0, 0, 0}, red, time)[2];
    if (std::abs(z + 200) < 1) continue;  // on the far plane: either
    if (z < -200) {
      ++beyondFar;
      continue;
    }
    ++shown;
    expected.addMesh(meshPolygons(1, 36),
                     [&](ref::Vec3 v) { return ref::tunnelFlow(copy.model, matIdentity(), v, red, time); });
  }
  EXPECT_GT(shown, 3);
  EXPECT_GT(beyondFar, 0);
  EXPECT_GT(expected.check(frame), 50);
}

}  // namespace
