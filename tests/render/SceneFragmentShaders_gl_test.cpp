// The scene fragment shaders run once per point with given varyings (a feeder vertex shader
// hands them on unchanged) into a float target, compared with the CPU reference.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

#include "gpu/Matrix.h"
#include "render/SceneShaderHarness.h"
#include "render/SceneShaderReference.h"

namespace {

using sceneref::Vec3;
using sceneref::Vec4;
using scenegl::FragmentIn;
using scenegl::Texel;

// Adds nothing to GlProgramTest except a suite name. The tests share one course: link a scene
// shader behind the feeder, build a material with its parameters, set view and model, then probe.
// Texel out[i] belongs to input in[i], so the order of the inputs matters wherever a test picks
// out an index.
class SceneFragmentShaders : public GlProgramTest {};

// Holds two rotations and a translation, so world and view coordinates differ. A position goes
// through it with w = 1 and a direction with w = 0, which drops the translation.
const Matrix4 kView = matProduct(matRotationY(0.6f), matProduct(matRotationX(-0.3f), matTranslation(1, -2, -5)));

TEST_F(SceneFragmentShaders, FadedTextureIsBlackAtTheEyeAndFarAwayWithAlphaOne) {
  scenegl::LinkedProgram program(scenegl::kVaryingFeeder, scenegl::sceneShader("faded_texture_fragment"));
  // A program with an error ends the test here, because the material and the probes below need it.
  ASSERT_EQ(program.node.record.error, nullptr);
  // 2 × 2 texels, sampled at their centres so that linear filtering gives each one exactly.
  const std::vector<float> texels = {0.9f, 0.5f, 0.1f, 0.3f, 0.2f, 0.8f, 0.4f, 1,
                                     1,    1,    1,    0,    0.6f, 0.3f, 0.7f, 0.5f};
  // Listed in the order of the texels above, x running fastest, so centre i % 4 reads the four
  // floats that start at texels[(i % 4) * 4].
  const float centres[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
  ZNode* texture = textureSource(nodes, harness::uploadFloatTexture(2, 2, texels));
  auto material = scenegl::materialFor(program, {}, texture);

  // Unit length, so that scaling by distances[i] gives a view position exactly that far from the
  // eye, up to rounding.
  const Vec3 direction = sceneref::normalize({1, -2, -3});
  // The first and last entries must stay the extremes, since the checks on out.front() and
  // out.back() rely on them. The last is index 9 and samples texel 1, (0.2, 0.8, 0.4), so black
  // there comes from the fade and not from the texture.
  const float distances[] = {0, 0.5f, 1, 2.2f, 3, 10, 45, 90, 150, 1e4f};
  std::vector<FragmentIn> in;
  for (size_t i = 0; i < std::size(distances); ++i) {
    const float* c = centres[i % 4];
    in.push_back({sceneref::scale(direction, distances[i]), {0, 0, 1}, {1, 1, 1, 1}, {c[0], c[1]}});
  }
  scenegl::setViewAndModel(kView, matIdentity());
  std::vector<Texel> out = scenegl::probeFragments(material.get(), in);
  for (size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE("distance " + std::to_string(distances[i]));
    const float* t = &texels[(i % 4) * 4];
    Vec4 want = sceneref::fadedTexture({t[0], t[1], t[2], t[3]}, in[i].viewPosition);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[i][k], want[k], 1e-5f) << k;
    // The texels have alphas 0.3, 1, 0 and 0.5, so an exact 1 shows that the texture's alpha is
    // not passed on.
    EXPECT_EQ(out[i][3], 1.0f);
  }
  EXPECT_EQ(out.front(), (Texel{0, 0, 0, 1})) << "black at the eye";
  EXPECT_EQ(out.back(), (Texel{0, 0, 0, 1})) << "black far away";
}

TEST_F(SceneFragmentShaders, LitColourIsExactlyTheColourWhereTheLightIsBehind) {
  scenegl::LinkedProgram program(scenegl::kVaryingFeeder, scenegl::sceneShader("lit_colour_fragment"));
  ASSERT_EQ(program.node.record.error, nullptr);
  const Vec4 colour{0.2f, 0.4f, 0.6f, 0.8f};
  const Vec3 lightWorld{2, 3, 4};
  // The probes are laid out in view space and need the light there, while vLightPos below is given
  // the world position.
  const Vec3 light = sceneref::xyz(sceneref::mul(kView, {lightWorld[0], lightWorld[1], lightWorld[2], 1}));
  auto material = scenegl::materialFor(
      program, {{"cColor", {colour[0], colour[1], colour[2], colour[3]}}, {"vLightPos", {lightWorld[0], lightWorld[1], lightWorld[2]}}});

  // Surface points around the light's view position, with normals facing it, away from it,
  // edge on (lambert exactly 0), and one lit from the eye's direction (full highlight).
  const Vec3 p{0.5f, -1, -4};
  const Vec3 toLight = sceneref::sub(light, p);
  const Vec3 side = sceneref::normalize(sceneref::cross(toLight, {0, 1, 0}));
  // Probes 0 to 3 must be the unlit ones, as the exact comparison below runs over those indices.
  // Probes 4 and 7 are also checked by index, for full diffuse light and for the full highlight.
  const std::vector<FragmentIn> in = {
      {p, sceneref::scale(toLight, -1)},            // light straight behind
      {p, sceneref::scale(toLight, -0.1f)},         // normal length does not matter
      {p, sceneref::add(sceneref::scale(toLight, -1), sceneref::scale(side, 3))},  // behind, at an angle
      {p, side},                                    // edge on
      {p, toLight},                                 // facing the light
      {p, sceneref::add(toLight, sceneref::scale(side, 4))},
      {{-2, 1, -7}, {0.3f, 0.2f, 1}},
      {sceneref::scale(light, 2), sceneref::scale(light, -1)},  // light between eye and surface: full highlight
  };
  scenegl::setViewAndModel(kView, matIdentity());
  std::vector<Texel> out = scenegl::probeFragments(material.get(), in);
  // Compared without tolerance: an unlit point must get the colour itself, not the colour plus a
  // tiny remainder of light.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], (Texel{colour[0], colour[1], colour[2], colour[3]})) << "probe " << i;
  for (size_t i = 4; i < in.size(); ++i) {
    Vec4 want = sceneref::litColour(colour, lightWorld, kView, in[i].viewNormal, in[i].viewPosition);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[i][k], want[k], 1e-4f) << "probe " << i << " component " << k;
  }
  // Lambert is 1 here, so the diffuse part alone adds 0.5 and takes red from 0.2 to 0.7, above the
  // bound of 0.6.
  EXPECT_GT(out[4][0], colour[0] + 0.4f) << "lit";
  EXPECT_NEAR(out[7][0], colour[0] + 0.8f, 1e-4f) << "diffuse 0.5 plus highlight 0.3";

  // Edge on to a light straight behind the point: lambert is exactly 0 while the reflection
  // points at the eye, and still nothing is added.
  auto edgeOn = scenegl::materialFor(program, {{"cColor", {colour[0], colour[1], colour[2], colour[3]}},
                                              {"vLightPos", {0, 0, -10}}});
  // Replaces kView, so the light stays at (0, 0, -10) in view space. From the point (0, 0, -5) it
  // lies along (0, 0, -5), whose dot product with the normal (1, 0, 0) is 0 without rounding.
  scenegl::setViewAndModel(matIdentity(), matIdentity());
  EXPECT_EQ(scenegl::probeFragments(edgeOn.get(), {{{0, 0, -5}, {1, 0, 0}}})[0],
            (Texel{colour[0], colour[1], colour[2], colour[3]}));
}

TEST_F(SceneFragmentShaders, SkyScatteringFollowsTheSunAndDistance) {
  scenegl::LinkedProgram program(scenegl::kVaryingFeeder, scenegl::sceneShader("sky_scattering_fragment"));
  ASSERT_EQ(program.node.record.error, nullptr);
  // The fifth value, the strength of the highlight, is 0 in each sky, so only the scattering is
  // compared here.
  const sceneref::Sky skies[] = {
      {0.5f, 0.76f, 0.02f, 0, 0, 0.05f, 1, {1, 0.9f, 0.7f}, {0.2f, 0.3f, -1}},
      {0.05f, -0.3f, 0.1f, 0, 0, 1.5f, 1, {2, 2, 2}, {0, 1, 0}},
      {2, 0.9f, 0.004f, 0, 0, 0.2f, 1, {0.5f, 0.7f, 1}, {-3, 0.5f, 2}},
  };
  std::vector<FragmentIn> in;
  for (Vec3 v : {Vec3{0, 0, -10}, Vec3{3, 4, -2}, Vec3{-50, 10, -80}, Vec3{0.1f, -0.2f, 0.3f}, Vec3{20, 60, 5},
                 Vec3{-1, 0, 0}, Vec3{7, -7, -7}})
    in.push_back({v, {0, 0, 1}, {1, 1, 1, 0.5f}});
  for (const sceneref::Sky& sky : skies) {
    auto material = scenegl::materialFor(program, sky.params());
    scenegl::setViewAndModel(kView, matIdentity());
    // The view directions that look straight at the sun, too.
    std::vector<FragmentIn> all = in;
    Vec3 sun = sceneref::xyz(sceneref::mul(kView, {sky.sunPos[0], sky.sunPos[1], sky.sunPos[2], 0}));
    // Three points on one ray towards the sun: the angle to the sun stays the same and only the
    // distance changes.
    for (float d : {1.0f, 7.3f, 40.0f}) all.push_back({sceneref::scale(sun, d), {0, 0, 1}, {1, 1, 1, 0.5f}});
    std::vector<Texel> out = scenegl::probeFragments(material.get(), all);
    for (size_t i = 0; i < all.size(); ++i) {
      Vec4 want = sky.colour(kView, all[i].viewPosition, 0.5f);
      // The tolerance is absolute up to 1 and relative above it, because float error grows with
      // the value: a wanted 20 may be off by 0.002.
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(out[i][k], want[k], 1e-4f * std::max(1.0f, std::abs(want[k]))) << "probe " << i << ", " << k;
      EXPECT_EQ(out[i][3], 1.0f);
    }
  }
}

TEST_F(SceneFragmentShaders, SkyHighlightsTheCopyWhoseAlphaMatchesThePingCount) {
  scenegl::LinkedProgram program(scenegl::kVaryingFeeder, scenegl::sceneShader("sky_scattering_fragment"));
  // With eight copies each alpha k / 8 is exact in a float, and neighbours lie 0.125 apart, too
  // far for one highlight window to hold two.
  constexpr int kCopies = 8;
  sceneref::Sky sky{0.5f, 0.76f, 0.02f, 0, 0.75f, 0.05f, kCopies, {1, 0.9f, 0.7f}, {0.2f, 0.3f, -1}};
  const Vec3 viewPosition{3, 4, -20};
  // The count is divided by 8 and only the fraction kept: 11 / 8 = 1.375 gives 0.375, copy 3, and
  // -1 / 8 wraps to 0.875, copy 7. A count of 2.05 gives 0.25625, close enough to copy 2, while
  // 2.5 gives 0.3125, midway between copies 2 and 3, so none flashes and -1 matches no k.
  const struct {
    float pingCount;
    int flashed;  // copy k has alpha k / 8
  } cases[] = {{0, 0}, {3, 3}, {11, 3}, {8, 0}, {7, 7}, {-1, 7}, {2.05f, 2}, {2.5f, -1}};
  std::vector<FragmentIn> in;
  for (int k = 0; k < kCopies; ++k) in.push_back({viewPosition, {0, 0, 1}, {1, 1, 1, static_cast<float>(k) / kCopies}});
  for (const auto& c : cases) {
    SCOPED_TRACE("fPingCount " + std::to_string(c.pingCount));
    // Must be set before params() is called, as the material for this case is built from those
    // values.
    sky.pingCount = c.pingCount;
    auto material = scenegl::materialFor(program, sky.params());
    scenegl::setViewAndModel(kView, matIdentity());
    std::vector<Texel> out = scenegl::probeFragments(material.get(), in);
    sceneref::Sky plain = sky;
    plain.plingAttack = 0;
    for (int k = 0; k < kCopies; ++k) {
      const float base = plain.colour(kView, viewPosition, 0)[0];
      // The expected copy comes from the table and not from the reference, so the next check also
      // holds the reference to the table.
      EXPECT_NEAR(out[k][0] - base, k == c.flashed ? 0.75f : 0.0f, 1e-4f) << "copy " << k;
      EXPECT_NEAR(out[k][0], sky.colour(kView, viewPosition, in[k].color[3])[0], 1e-4f) << "copy " << k;
    }
  }
}

TEST_F(SceneFragmentShaders, SkyHighlightWindowIsOpenWithinOneHundredthOfTheAlpha) {
  scenegl::LinkedProgram program(scenegl::kVaryingFeeder, scenegl::sceneShader("sky_scattering_fragment"));
  sceneref::Sky sky{0.5f, 0.76f, 0.02f, 1, 1, 0.05f, 4, {1, 1, 1}, {0, 0, -1}};  // p = 0.25
  auto material = scenegl::materialFor(program, sky.params());
  // Offsets from p of -0.015, -0.0085, 0, 0.0085 and 0.015. They stay clear of the limit at 0.01,
  // where rounding could decide either way.
  const float alphas[] = {0.235f, 0.2415f, 0.25f, 0.2585f, 0.265f};
  const bool open[] = {false, true, true, true, false};
  std::vector<FragmentIn> in;
  for (float a : alphas) in.push_back({{0, 0, -5}, {0, 0, 1}, {1, 1, 1, a}});
  scenegl::setViewAndModel(matIdentity(), matIdentity());
  std::vector<Texel> out = scenegl::probeFragments(material.get(), in);
  // Alpha 0 is 0.25 away from p, outside the window, so this is the sky without its highlight even
  // though the strength is 1.
  const float base = sky.colour(matIdentity(), {0, 0, -5}, 0)[0];
  for (size_t i = 0; i < std::size(alphas); ++i)
    EXPECT_NEAR(out[i][0] - base, open[i] ? 1.0f : 0.0f, 1e-4f) << "alpha " << alphas[i];
}

}  // namespace
