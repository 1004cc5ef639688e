// The lit surface fragment shader run once per point with given varyings, compared with a CPU
// reference of its lighting: hemisphere ambient, diffuse, specular, rim, fog and near fade.
#include <gtest/gtest.h>
#include <algorithm>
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

class LitSurface : public GlProgramTest {};

const Matrix4 kView = matProduct(matRotationY(0.6f), matProduct(matRotationX(-0.3f), matTranslation(1, -2, -5)));

struct Surface {
  Vec4 colour, ground, sky;
  float fog, nearFade, rim, tint;
  Vec3 light;
  harness::Params params() const {
    return {{"cColor", {colour[0], colour[1], colour[2], colour[3]}},
            {"cGround", {ground[0], ground[1], ground[2], ground[3]}},
            {"cSky", {sky[0], sky[1], sky[2], sky[3]}},
            {"fFog", fog},
            {"fNear", nearFade},
            {"fRim", rim},
            {"fTint", tint},
            {"vLightPos", {light[0], light[1], light[2]}}};
  }
};

Vec3 mix(Vec3 a, Vec3 b, float t) { return sceneref::add(a, sceneref::scale(sceneref::sub(b, a), t)); }

// The reference: what the shader computes for one fragment.
Vec3 litSurface(const Surface& s, Vec3 viewNormal, Vec3 viewPosition, Vec3 vertexColour) {
  Vec3 n = sceneref::normalize(viewNormal);
  Vec3 e = sceneref::normalize(sceneref::scale(viewPosition, -1));
  if (sceneref::dot(n, e) < 0) n = sceneref::scale(n, -1);
  Vec3 l = sceneref::normalize(
      sceneref::sub(sceneref::xyz(sceneref::mul(kView, {s.light[0], s.light[1], s.light[2], 1})), viewPosition));
  Vec3 up = sceneref::normalize(sceneref::xyz(sceneref::mul(kView, {0, 1, 0, 0})));
  Vec3 base = mix({s.colour[0], s.colour[1], s.colour[2]}, vertexColour, s.tint);
  Vec3 sky{s.sky[0], s.sky[1], s.sky[2]};
  Vec3 hemisphere = mix({s.ground[0], s.ground[1], s.ground[2]}, sky, sceneref::dot(n, up) * 0.5f + 0.5f);
  Vec3 ambient{hemisphere[0] * base[0], hemisphere[1] * base[1], hemisphere[2] * base[2]};
  float diffuse = std::max(sceneref::dot(n, l), 0.0f);
  float specular =
      diffuse > 0 ? std::pow(std::max(sceneref::dot(n, sceneref::normalize(sceneref::add(l, e))), 0.0f), 48.0f) : 0;
  float rim = std::pow(1 - std::max(sceneref::dot(n, e), 0.0f), 3.0f) * s.rim;
  Vec3 colour = sceneref::add(sceneref::add(ambient, sceneref::scale(base, diffuse)),
                              sceneref::add(Vec3{specular * 0.6f, specular * 0.6f, specular * 0.6f}, sceneref::scale(sky, rim)));
  float d2 = sceneref::dot(viewPosition, viewPosition);
  float fog = 1 - std::exp(-s.fog * s.fog * d2);
  if (s.nearFade > 0) fog = std::max(fog, std::exp(-d2 / (s.nearFade * s.nearFade)));
  return mix(colour, sky, fog);
}

TEST_F(LitSurface, LightingMatchesTheReferenceAndFadesIntoTheSky) {
  auto program = scenegl::sceneProgram("plain_vertex", "lit_surface_fragment");
  scenegl::LinkedProgram fed(scenegl::kVaryingFeeder, scenegl::sceneShader("lit_surface_fragment"));
  ASSERT_EQ(fed.node.record.error, nullptr);
  ASSERT_EQ(program->node.record.error, nullptr) << "links with the plain vertex shader";

  const Surface surfaces[] = {
      {{0.6f, 0.3f, 0.1f, 1}, {0.05f, 0.04f, 0.03f, 1}, {0.3f, 0.5f, 0.7f, 1}, 0.02f, 0, 0.7f, 0, {2, 3, 4}},
      {{0.8f, 0.1f, 0.6f, 1}, {0.1f, 0, 0.1f, 1}, {0.7f, 0.5f, 0.2f, 1}, 0.05f, 6, 1.1f, 0.4f, {-6, 10, -2}},
  };
  const Vec3 p{0.5f, -1, -4};
  const std::vector<FragmentIn> in = {
      {p, {0, 0, 1}, {0.2f, 0.9f, 0.4f, 1}},
      {p, {0.3f, 0.8f, 0.2f}, {1, 0, 0, 1}},
      {p, {0, -1, 0.1f}, {0, 0, 1, 1}},            // facing down: ground light
      {p, {0, 0, -1}, {0.5f, 0.5f, 0.5f, 1}},      // seen from behind: lit as its front
      {{3, 2, -1}, {-1, 0, 0.05f}, {1, 1, 1, 1}},  // edge on: the rim
      {{-2, 1, -7}, {0.3f, 0.2f, 1}, {0.1f, 0.2f, 0.3f, 1}},
      {{0, 0, -0.2f}, {0, 0, 1}, {1, 1, 1, 1}},    // at the eye
      {{40, -30, -300}, {0, 0, 1}, {1, 1, 1, 1}},  // far away
  };
  for (const Surface& s : surfaces) {
    auto material = scenegl::materialFor(fed, s.params());
    scenegl::setViewAndModel(kView, matIdentity());
    std::vector<Texel> out = scenegl::probeFragments(material.get(), in);
    for (size_t i = 0; i < in.size(); ++i) {
      Vec3 want = litSurface(s, in[i].viewNormal, in[i].viewPosition, {in[i].color[0], in[i].color[1], in[i].color[2]});
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[i][k], want[k], 2e-4f) << "probe " << i << " component " << k;
      EXPECT_EQ(out[i][3], 1.0f);
    }
    // Far away the surface is the sky's colour; with a near fade so is it at the eye.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[7][k], s.sky[k], 1e-3f);
    if (s.nearFade > 0) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[6][k], s.sky[k], 1e-3f);
    }
  }

  // No fog, no rim, no ambient: a surface turned away from the light is black, never its
  // colour (the shading, not a flat fill, makes its brightness).
  Surface dark{{0.6f, 0.3f, 0.1f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0, 0, 0, 0, {0, 0, -10}};
  auto material = scenegl::materialFor(fed, dark.params());
  scenegl::setViewAndModel(matIdentity(), matIdentity());
  std::vector<Texel> out = scenegl::probeFragments(material.get(), {{{0, 0, -5}, {0, 0, 1}}, {{0, 0, -15}, {0, 0, 1}}});
  EXPECT_EQ(out[0], (Texel{0, 0, 0, 1})) << "light behind the surface";
  EXPECT_GT(out[1][0], 0.5f) << "facing the light";
}

}  // namespace
