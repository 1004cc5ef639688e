// The scene vertex shaders run on single points; what they hand on is read back through a
// probe fragment shader and compared with the CPU reference of their formulas.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Noise.h"
#include "gpu/Matrix.h"
#include "gpu/RenderState.h"
#include "render/SceneShaderHarness.h"
#include "render/SceneShaderReference.h"

namespace {

using sceneref::Vec3;
using scenegl::Texel;

// Each test links a vertex shader to a small fragment shader that writes one varying, sets the
// view and model stacks, draws points into a float target and compares the texels with values
// worked out on the CPU. probeVertices replaces the projection to put each point on its own pixel,
// so it shows varyings but not the clip position. The billboard's positions are therefore drawn
// through drawIntoTarget with a real projection. setViewAndModel comes before each draw because it
// resets the state and then multiplies onto the stacks.
class SceneVertexShaders : public GlProgramTest {};

// Compares the first three components only; a test that cares about alpha must check it
// separately.
void expectNear(const Texel& got, const Vec3& want, float tolerance, const std::string& label) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << label << " component " << k;
}

// Products apply from right to left: scale by 2, turn about y, then move by (3, -2, 1).
const Matrix4 kModel = matProduct(matTranslation(3, -2, 1), matProduct(matRotationY(0.7f), matScale(2, 2, 2)));
const Matrix4 kView = matProduct(matRotationX(0.4f), matTranslation(0, -1, -20));

TEST_F(SceneVertexShaders, PlainHandsOnViewAndWorldPositionNormalAndColour) {
  // The normal (0, 3, 4) has length 5, so the unit normal expected below also requires the shader
  // to normalise.
  const scenegl::VertexIn in{{0.5f, -1, 2, 1}, {0, 3, 4}, {0.2f, 0.4f, 0.6f, 0.8f}, {}};
  const Matrix4 mv = matProduct(kView, kModel);
  const Matrix4 inverse = matAffineInverse(mv);
  // Normal matrix: transpose of the inverse, so row k of the inverse's upper 3×3 dotted with n.
  Vec3 normal{};
  // Matrices are column-major, so m[r * 4 + c] is row c, column r. The sum runs down column r of
  // the inverse, which is row r of its transpose.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) normal[r] += inverse.m[r * 4 + c] * in.normal[c];
  const struct {
    std::string fragment;
    Vec3 want;
  } probes[] = {
      {scenegl::kViewPositionOut, sceneref::xyz(sceneref::mul(mv, in.vertex))},
      {scenegl::probeFragment("varying vec3 worldPosition;", "vec4(worldPosition, 1.0)"),
       sceneref::xyz(sceneref::mul(kModel, in.vertex))},
      {scenegl::kViewNormalOut, sceneref::normalize(normal)},
      {scenegl::kColourOut, {0.2f, 0.4f, 0.6f}},
  };
  for (const auto& probe : probes) {
    // A probe fragment writes one varying, so each expected value needs its own linked program and
    // a material built from that program's record.
    scenegl::LinkedProgram program(scenegl::sceneShader("plain_vertex"), probe.fragment);
    ASSERT_EQ(program.node.record.error, nullptr);
    auto material = scenegl::materialFor(program, {});
    scenegl::setViewAndModel(kView, kModel);
    std::vector<Texel> out = scenegl::probeVertices(material.get(), {in});
    expectNear(out[0], probe.want, 1e-4f, probe.fragment);
  }
  // Alpha gets a draw of its own because expectNear stops at the third component.
  scenegl::LinkedProgram colour(scenegl::sceneShader("plain_vertex"), scenegl::kColourOut);
  auto material = scenegl::materialFor(colour, {});
  scenegl::setViewAndModel(kView, kModel);
  EXPECT_FLOAT_EQ(scenegl::probeVertices(material.get(), {in})[0][3], 0.8f) << "alpha";
}

TEST_F(SceneVertexShaders, FallingInstanceStaysInPlaceOnlyInItsTimeWindow) {
  scenegl::LinkedProgram program(scenegl::sceneShader("falling_instances_vertex"), scenegl::kViewPositionOut);
  ASSERT_EQ(program.node.record.error, nullptr);
  const Vec3 v{1, 2, -3};
  const float alpha = 0.5f;
  // fTime * 0.3 relative to the alpha: before, inside and after the window of 0.1; the copy
  // is copy 4 of 8 drawn, or copy 5 of the first 8 of 10 drawn (alpha 5 / 8, fShare 0.8).
  const struct {
    float offset;
    bool inPlace;
  } cases[] = {{-0.02f, false}, {0.0f, true}, {0.05f, true}, {0.09f, true}, {0.11f, false}, {0.2f, false}};
  // Both rows give the same effective alpha: 0.5 * 1.0 and 0.625 * 0.8 are both 0.5. The expected
  // values use that product, so a shader that ignored fShare would fail on the second row.
  const struct {
    float vertexAlpha, share;
  } draws[] = {{0.5f, 1.0f}, {0.625f, 0.8f}};
  for (const auto& d : draws) {
    for (const auto& c : cases) {
      const scenegl::VertexIn in{{v[0], v[1], v[2], 1}, {1, 0, 0}, {0.3f, 0.3f, 0.3f, d.vertexAlpha}, {}};
      // Solves fTime * 0.3 = alpha + offset for the time: an offset of 0.05 gives 0.55 / 0.3,
      // about 1.83.
      const float time = (alpha + c.offset) / 0.3f;
      SCOPED_TRACE("alpha " + std::to_string(d.vertexAlpha) + " share " + std::to_string(d.share) +
                   ", fTime * 0.3 = alpha + " + std::to_string(c.offset));
      auto material = scenegl::materialFor(program, {{"fShare", d.share}, {"fTime", time}});
      scenegl::setViewAndModel(kView, kModel);
      Texel got = scenegl::probeVertices(material.get(), {in})[0];
      // Coordinates reach about 1050, where neighbouring floats lie about 0.00012 apart, so the
      // tolerance is wider than the 1e-4 used for the plain shader.
      expectNear(got, sceneref::fallingInstance(kModel, kView, v, alpha, time), 2e-3f, "view position");
      // The shift is 1050 along world x, whatever the model transform.
      Vec3 inPlace = sceneref::fallingInstance(kModel, kView, v, alpha, alpha / 0.3f + 0.05f / 0.3f);
      // The in-place position is the reference at the middle of the window, alpha + 0.05, so the
      // difference is zero for a copy that has not been moved aside.
      Vec3 shift = sceneref::sub(sceneref::xyz(got), inPlace);
      // With w = 0 the inverse view undoes only the turn, as a difference of two positions must
      // not pick up the translation.
      Vec3 worldShift = sceneref::xyz(sceneref::mul(matAffineInverse(kView), {shift[0], shift[1], shift[2], 0}));
      expectNear({worldShift[0], worldShift[1], worldShift[2], 0}, {c.inPlace ? 0.0f : 1050.0f, 0, 0}, 2e-3f,
                 "shift in world space");
    }
  }
}

TEST_F(SceneVertexShaders, TunnelFlowWrapsItsOffsetWithinMinus300AndZero) {
  scenegl::LinkedProgram program(scenegl::sceneShader("tunnel_flow_vertex"), scenegl::kViewPositionOut);
  ASSERT_EQ(program.node.record.error, nullptr);
  const Vec3 v{0.5f, -0.25f, 2};
  const Vec3 world = sceneref::xyz(sceneref::mul(kModel, {v[0], v[1], v[2], 1}));
  // The offset is mod(time * 15 * (1 + red * 1.8), -300), which takes the sign of the divisor.
  // Time 20.5 gives 307.5, and 307.5 - 600 = -292.5; time 7 with red 0.5 gives 199.5, and 199.5 -
  // 300 = -100.5.
  const struct {
    float time, red, offset;  // offset as the GLSL mod gives it
  } cases[] = {
      {0, 0, 0},             {20, 0, 0},              // a whole lap: 0, never -300
      {20.5f, 0, -292.5f},   {19.5f, 0, -7.5f},       // just after and just before the wrap
      {7, 0.5f, -100.5f},    {100, 1, 0},             // red speeds the copy up by up to 2.8
      {1000, 0.25f, -150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("fTime " + std::to_string(c.time) + ", red " + std::to_string(c.red));
    // Checks the reference against the hand-worked offset first, so that an error shared by shader
    // and reference cannot pass.
    ASSERT_NEAR(sceneref::tunnelOffset(c.time, c.red), c.offset, 1e-3f) << "reference";
    auto material = scenegl::materialFor(program, {{"fTime", c.time}});
    // With an identity view the probe's view position is the world position, which lets the offset
    // be read straight from z.
    scenegl::setViewAndModel(matIdentity(), kModel);
    Texel got = scenegl::probeVertices(material.get(), {{{v[0], v[1], v[2], 1}, {0, 1, 0}, {c.red, 0, 0, 1}, {}}})[0];
    // The shader subtracts the offset from world z and the winding changes only x and y, so this
    // difference is the offset alone.
    const float offset = world[2] - got[2];
    EXPECT_GT(offset, -300.0f);
    EXPECT_LE(offset, 0.0f);
    EXPECT_NEAR(offset, c.offset, 2e-3f);
    expectNear(got, sceneref::tunnelFlow(kModel, matIdentity(), v, c.red, c.time), 2e-3f, "winding path");

    scenegl::setViewAndModel(kView, kModel);
    expectNear(scenegl::probeVertices(material.get(), {{{v[0], v[1], v[2], 1}, {0, 1, 0}, {c.red, 0, 0, 1}, {}}})[0],
               sceneref::tunnelFlow(kModel, kView, v, c.red, c.time), 2e-3f, "through the view");
  }
}

TEST_F(SceneVertexShaders, NoiseDisplacementMovesAlongTheNormalByTheSimplexNoise) {
  scenegl::LinkedProgram probe(scenegl::sceneShader("noise_displacement_vertex"), scenegl::kViewPositionOut,
                               scenegl::sceneShader("simplex_noise4_library"));
  ASSERT_EQ(probe.node.record.error, nullptr);
  // The reference reads the same permutation and gradient textures as the shader, so both look up
  // the same lattice values.
  sceneref::SimplexNoise4 noise(harness::readTexture(rc()->permTexture), harness::readTexture(rc()->gradTexture));

  // Lattice points, points whose offsets in the cell tie in pairs (the earlier component
  // ranks higher), and spread points.
  struct Point {
    // Time is the fourth noise coordinate. Roughness scales the three position coordinates but not
    // time.
    Vec3 v;
    float time, roughness;
  };
  std::vector<Point> points = {{{0, 0, 0}, 0, 1},   {{1, 1, 0}, 0, 1},       {{2, 0, 1}, 0, 1},
                               {{1, 1, 1}, 1, 1},   {{0.5f, 0.5f, 0.5f}, 0.5f, 1}, {{-3, 2, 7}, 4, 0.8f},
                               {{10.25f, -4.5f, 3.75f}, 2.5f, 0.8f}};
  uint32_t state = 12345;
  auto next = [&] { return noiseRandom(state) * 20 - 10; };
  for (int i = 0; i < 12; ++i) {
    float a = next(), b = next(), c = next(), t = std::abs(next());
    // Equal coordinates fall in equal cells with equal offsets, so the first three points force
    // ties between different pairs; the fourth forces none. Roughness 1 leaves the coordinates as
    // drawn.
    for (Vec3 v : {Vec3{a, a, b}, Vec3{a, b, b}, Vec3{a, b, a}, Vec3{a, b, c}}) points.push_back({v, t, 1});
    // Here z equals time, which ties the third and fourth noise components.
    points.push_back({{a, b, t}, t, 1});
    // Time lies a whole 20 units from the three equal coordinates, so apart from rounding all four
    // offsets within the cell tie.
    points.push_back({{a, a, a}, a + 20, 1});
  }
  for (int i = 0; i < 40; ++i) points.push_back({{next() * 2, next() * 2, next() * 2}, std::abs(next()) * 3, 0.8f});
  const float amplitude = 1.5f;
  // The shader is given (1, -2, 2), of length 3, while the reference moves along the unit vector.
  // A shader that skipped normalising would move points three times too far.
  const Vec3 normal = sceneref::normalize({1, -2, 2});

  float worst = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Point& p = points[i];
    auto material =
        scenegl::materialFor(probe, {{"fAmplitude", amplitude}, {"fRoughness", p.roughness}, {"fTime", p.time}});
    scenegl::setViewAndModel(kView, kModel);
    Texel got = scenegl::probeVertices(material.get(), {{{p.v[0], p.v[1], p.v[2], 1}, {1, -2, 2}, {1, 1, 1, 1}, {}}})[0];
    const float n = noise({p.v[0] * p.roughness, p.v[1] * p.roughness, p.v[2] * p.roughness, p.time});
    // The displacement happens in object space, before model and view, so the model's scale of 2
    // enlarges it as well.
    const Vec3 moved = sceneref::add(p.v, sceneref::scale(normal, n * amplitude));
    const Vec3 want = sceneref::xyz(sceneref::mul(matProduct(kView, kModel), {moved[0], moved[1], moved[2], 1}));
    expectNear(got, want, 1e-3f, "point " + std::to_string(i));
    worst = std::max(worst, std::abs(n));
  }
  // Without this, a shader and a reference that both returned zero everywhere would agree and
  // pass.
  EXPECT_GT(worst, 0.3f) << "the noise is not flat over these points";
}

// At a texel's centre linear filtering returns that texel, so the noise library, which
// reads its lookup textures at texel centres, moves every point as far with the textures
// filtered linearly as with their own nearest filtering. A read between centres would blend
// neighbouring permutation values or gradients, and which texel nearest filtering picks
// there depends on the driver's texel addressing.
TEST_F(SceneVertexShaders, NoiseLibraryReadsItsLookupTexturesAtTexelCentres) {
  scenegl::LinkedProgram probe(scenegl::sceneShader("noise_displacement_vertex"), scenegl::kViewPositionOut,
                               scenegl::sceneShader("simplex_noise4_library"));
  ASSERT_EQ(probe.node.record.error, nullptr);
  std::vector<scenegl::VertexIn> points;
  uint32_t state = 777;
  auto next = [&] { return noiseRandom(state) * 20 - 10; };
  for (int i = 0; i < 200; ++i) points.push_back({{next(), next(), next(), 1}, {0, 1, 0}, {1, 1, 1, 1}, {}});
  // Sets the filter on both lookup textures, then draws all the points with the same parameters,
  // so the filter is the only difference between two calls. The textures belong to the shared
  // render context; the nearest run comes last, so that is the last filter set on them.
  auto displaced = [&](int filter) {
    for (unsigned texture : {rc()->permTexture, rc()->gradTexture}) bindTextureSampled(texture, 0, kWrapRepeat, filter);
    auto material = scenegl::materialFor(probe, {{"fAmplitude", 2}, {"fRoughness", 0.9f}, {"fTime", 13.7f}});
    // Identity view and model make the probe return the displaced object-space position itself.
    scenegl::setViewAndModel(matIdentity(), matIdentity());
    return scenegl::probeVertices(material.get(), points);
  };
  const std::vector<Texel> linear = displaced(kFilterLinear);
  const std::vector<Texel> nearest = displaced(kFilterNearest);
  float moved = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    expectNear(linear[i], {nearest[i][0], nearest[i][1], nearest[i][2]}, 1e-4f, "point " + std::to_string(i));
    // The normals point along +y, so the change in y is the whole displacement. With amplitude 2,
    // the 0.5 demanded below needs a noise value above 0.25 somewhere.
    moved = std::max(moved, std::abs(nearest[i][1] - points[i].vertex[1]));
  }
  EXPECT_GT(moved, 0.5f) << "the noise moves the points";
}

TEST_F(SceneVertexShaders, BillboardTurnsToFaceTheEye) {
  // The eye off the object's axes, so the turn is not a plain one.
  const Matrix4 view = matProduct(matLookAt({4, 3, 10, 0}, {1, 0, -2, 0}, {0, 1, 0, 0}), matTranslation(-4, -3, -10));
  const Matrix4 model = matProduct(matTranslation(1, 0, -2), matRotationZ(0.5f));
  const Matrix4 mv = matProduct(view, model);
  // The view-space origin taken back through the inverse model-view is the eye in object space,
  // where the shader does its turning.
  const Vec3 eye = sceneref::xyz(sceneref::mul(matAffineInverse(mv), {0, 0, 0, 1}));
  const Vec3 f = sceneref::normalize(eye);
  // The cross product with the x axis vanishes when the eye lies on that axis, and normalising
  // would then divide by zero; this eye position keeps clear of that.
  const Vec3 up = sceneref::normalize(sceneref::cross(f, {1, 0, 0}));
  const Vec3 s = sceneref::cross(f, up);
  const Vec3 u = sceneref::cross(s, f);
  // Sends x to s, y to u and z to -f. With f = (0, 0, 1), up is (0, 1, 0) and s is (-1, 0, 0), so
  // the object turns half round about y and its -z side faces the eye.
  auto facing = [&](Vec3 v) {
    return sceneref::add(sceneref::add(sceneref::scale(s, v[0]), sceneref::scale(u, v[1])), sceneref::scale(f, -v[2]));
  };

  // Normals: the view-space normal of the turned object.
  {
    scenegl::LinkedProgram program(scenegl::sceneShader("billboard_vertex"), scenegl::kViewNormalOut);
    auto material = scenegl::materialFor(program, {});
    scenegl::setViewAndModel(view, model);
    for (Vec3 n : {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 1, 1}}) {
      Vec3 turned = facing(n);
      // w = 0 keeps the translation out of the direction. The model has no scale, so the
      // model-view matrix can turn normals without an inverse transpose.
      Vec3 want = sceneref::normalize(sceneref::xyz(sceneref::mul(mv, {turned[0], turned[1], turned[2], 0})));
      expectNear(scenegl::probeVertices(material.get(), {{{0, 0, 0, 1}, n, {1, 1, 1, 1}, {}}})[0], want, 1e-4f,
                 "normal");
    }
  }

  // Positions: corners of a square land where the turned square projects; each point carries
  // its index in its texture position.
  scenegl::LinkedProgram program(scenegl::sceneShader("billboard_vertex"),
                                 scenegl::probeFragment("varying vec2 texturePosition;", "vec4(texturePosition, 1.0, 1.0)"));
  auto material = scenegl::materialFor(program, {});
  scenegl::setViewAndModel(view, model);
  constexpr int kSize = 64;
  const Matrix4 projection = matPerspective(60, 1, 1, 100);
  // The last point lies off the square's plane, so it also checks which way the object's z axis is
  // turned.
  const std::vector<Vec3> corners = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0.3f, 0.6f, 0}, {0, 0, 1}};
  std::vector<Texel> image = scenegl::drawIntoTarget(kSize, kSize, material.get(), [&] {
    matrixSelect(kMatrixProjection);
    matrixMultiply(projection);
    // drawIntoTarget evaluates the material before it runs this lambda, so the matrix uniforms
    // must be fed again once the projection has changed.
    feedMatrixUniforms();
    for (size_t i = 0; i < corners.size(); ++i) {
      // Indices start at 1 because the target is cleared to 0.
      glTexCoord2f(static_cast<float>(i + 1), 0);
      glBegin(GL_POINTS);
      glVertex3f(corners[i][0], corners[i][1], corners[i][2]);
      glEnd();
    }
  });
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vec3 turned = facing(corners[i]);
    const sceneref::Vec4 clip = sceneref::mul(matProduct(projection, mv), {turned[0], turned[1], turned[2], 1});
    // Maps clip space to pixels: after the divide by w, -1 to 1 becomes 0 to 64, so 0.5 lands at
    // 48. Texel rows start at the bottom, so y needs no flip.
    const float px = (clip[0] / clip[3] * 0.5f + 0.5f) * kSize, py = (clip[1] / clip[3] * 0.5f + 0.5f) * kSize;
    int foundX = -1, foundY = -1;
    // Searches for the texel with alpha 1 and this point's index in red. Small whole numbers are
    // exact in a float target, so comparing with == works. A point overdrawn by a later one is not
    // found and fails the assertion below.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (image[y * kSize + x][3] == 1 && image[y * kSize + x][0] == static_cast<float>(i + 1)) foundX = x, foundY = y;
    SCOPED_TRACE("corner " + std::to_string(i));
    ASSERT_NE(foundX, -1) << "expected near pixel " << px << ", " << py;
    // Compares the pixel's centre with the projected position and allows one pixel for
    // rasterisation.
    EXPECT_NEAR(foundX + 0.5f, px, 1.0f);
    EXPECT_NEAR(foundY + 0.5f, py, 1.0f);
  }
}

}  // namespace
