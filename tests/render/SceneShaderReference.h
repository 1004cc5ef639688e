#pragma once
// CPU reference of the scene shaders' formulas, in single precision like the shaders.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gpu/ZRenderContext.h"
#include "texgen/OperatorHarness.h"

namespace sceneref {

using Vec3 = std::array<float, 3>;
using Vec4 = std::array<float, 4>;

inline Vec3 add(Vec3 a, Vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 scale(Vec3 a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float dot(Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalize(Vec3 a) { return scale(a, 1 / length(a)); }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// M · v for a column-major matrix.
inline Vec4 mul(const Matrix4& m, Vec4 v) {
  Vec4 r{};
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r[row] += m.m[c * 4 + row] * v[c];
  return r;
}
inline Vec3 xyz(Vec4 v) { return {v[0], v[1], v[2]}; }
inline float glslMod(float x, float y) { return x - y * std::floor(x / y); }

// Fragment 14: the texture colour faded by the distance from the eye, alpha 1.
inline Vec4 fadedTexture(Vec4 col, Vec3 viewPosition) {
  float d = length(viewPosition);
  float fade = std::exp(-d * d / (90.0f * 90.0f));
  float near = 1 - std::exp(-d * d / 10.0f);
  return {col[0] * fade * near, col[1] * fade * near, col[2] * fade * near, 1};
}

// Fragment 16: cColor plus diffuse and specular white where the surface faces the light.
inline Vec4 litColour(Vec4 cColor, Vec3 lightPos, const Matrix4& view, Vec3 viewNormal, Vec3 viewPosition) {
  Vec3 light = xyz(mul(view, {lightPos[0], lightPos[1], lightPos[2], 1}));
  Vec3 n = normalize(viewNormal);
  Vec3 l = normalize(sub(light, viewPosition));
  float lambert = dot(n, l);
  if (!(lambert > 0)) return cColor;
  Vec3 e = normalize(scale(viewPosition, -1));
  Vec3 r = sub(scale(l, -1), scale(n, 2 * dot(n, scale(l, -1))));
  float add = lambert * 0.5f + std::pow(std::max(dot(r, e), 0.0f), 80.0f) * 0.3f;
  return {cColor[0] + add, cColor[1] + add, cColor[2] + add, cColor[3] + add};
}

// Vertex 17: view position of a vertex of the copy with alpha a.
inline Vec3 fallingInstance(const Matrix4& model, const Matrix4& view, Vec3 v, float a, float time) {
  Vec4 world = mul(model, {v[0], v[1] - a * 500, v[2], 1});
  if (time * 0.3f < a || time * 0.3f - 0.1f > a) world[0] += 1050;
  world[0] += std::cos(a * 4.2f + 1) * 50;
  world[1] += std::cos(a * 2.8f + 2) * 50;
  return xyz(mul(view, world));
}

// Vertex 24: the offset along z of a copy with red r, in (-300, 0].
inline float tunnelOffset(float time, float red) { return glslMod(time * 15 * (1 + red * 1.8f), -300.0f); }

// Vertex 24: view position of a vertex of the copy with red r.
inline Vec3 tunnelFlow(const Matrix4& model, const Matrix4& view, Vec3 v, float red, float time) {
  Vec4 world = mul(model, {v[0], v[1], v[2], 1});
  world[2] -= tunnelOffset(time, red);
  world[1] += std::sin(world[2] * 0.04f + time * 0.19f) * 7;
  world[0] += std::cos(world[2] * 0.03f + time * 0.3f) * 7;
  return xyz(mul(view, world));
}

// Fragment 18's uniforms.
struct Sky {
  float distScale = 1, ghg = 0, mieScatter = 0, pingCount = 0, plingAttack = 0, rayleighScatter = 1;
  int numInstances = 1;
  Vec3 sunColor{1, 1, 1}, sunPos{0, 0, -1};

  harness::Params params() const {
    return {{"fDistScale", distScale},
            {"fGhg", ghg},
            {"fMieScatter", mieScatter},
            {"fPingCount", pingCount},
            {"fPlingAttack", plingAttack},
            {"fRayleighScatter", rayleighScatter},
            {"iNumInstances", numInstances},
            {"vSunColor", {sunColor[0], sunColor[1], sunColor[2]}},
            {"vSunPos", {sunPos[0], sunPos[1], sunPos[2]}}};
  }

  // In-scattered light along the view ray plus the highlight of the copy with this alpha.
  Vec4 colour(const Matrix4& view, Vec3 viewPosition, float alpha) const {
    constexpr float pi = 3.14159215f;
    const float waves[3] = {650e-9f, 540e-9f, 475e-9f};
    float s = length(viewPosition) * distScale;
    Vec3 sun = normalize(xyz(mul(view, {sunPos[0], sunPos[1], sunPos[2], 0})));
    float c = std::cos(std::acos(std::clamp(dot(normalize(viewPosition), sun), -1.0f, 1.0f)));
    float p = static_cast<float>(pingCount) / static_cast<float>(numInstances);
    p -= std::floor(p);
    float highlight = alpha - 0.01f < p && p < alpha + 0.01f ? plingAttack : 0;
    Vec4 out{0, 0, 0, 1};
    for (int k = 0; k < 3; ++k) {
      float betaR = std::pow(waves[k], -4.0f) * 4e-25f * rayleighScatter;
      float rayleigh = 3 / (16 * pi) * (1 + c * c) * betaR;
      float mie = 1 / (4 * pi) * (1 - ghg) * (1 - ghg) / std::pow(1 + ghg * ghg - 2 * ghg * c, 1.5f) * mieScatter;
      float extinction = betaR + mieScatter;
      out[k] = (rayleigh + mie) / extinction * sunColor[k] * (1 - std::exp(-extinction * s)) + highlight;
    }
    return out;
  }
};

// Library 19: four-dimensional simplex noise over the read-back lookup textures.
class SimplexNoise4 {
 public:
  SimplexNoise4(std::vector<float> perm, std::vector<float> grad) : perm_(std::move(perm)), grad_(std::move(grad)) {}

  float operator()(Vec4 p) const {
    constexpr float F4 = 0.309016994375f, G4 = 0.138196601125f;
    float s = (p[0] + p[1] + p[2] + p[3]) * F4;
    Vec4 cell, d0;
    for (int k = 0; k < 4; ++k) cell[k] = std::floor(p[k] + s);
    float t = (cell[0] + cell[1] + cell[2] + cell[3]) * G4;
    for (int k = 0; k < 4; ++k) d0[k] = p[k] - (cell[k] - t);

    // Rank: how many others each component beats, ties going to the earlier component.
    int rank[4] = {};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (i != j && (i < j ? d0[i] >= d0[j] : d0[i] > d0[j])) ++rank[i];
    Vec4 offsets[5];
    for (int k = 0; k < 4; ++k) {
      offsets[0][k] = 0;
      offsets[1][k] = rank[k] >= 3 ? 1.0f : 0.0f;
      offsets[2][k] = rank[k] >= 2 ? 1.0f : 0.0f;
      offsets[3][k] = rank[k] >= 1 ? 1.0f : 0.0f;
      offsets[4][k] = 1;
    }
    float n = 0;
    for (int c = 0; c < 5; ++c) {
      Vec4 d;
      for (int k = 0; k < 4; ++k) d[k] = d0[k] - offsets[c][k] + c * G4;
      n += corner(cell, offsets[c], d);
    }
    return 27 * n;
  }

 private:
  // Nearest texel of a 256 × 256 RGBA texture at (u, v), repeating.
  static const float* texel(const std::vector<float>& rgba, float u, float v) {
    int x = static_cast<int>(std::floor(u * 256)) & 255, y = static_cast<int>(std::floor(v * 256)) & 255;
    return &rgba[(y * 256 + x) * 4];
  }
  float corner(Vec4 cell, Vec4 offset, Vec4 d) const {
    Vec4 cellPos;
    for (int k = 0; k < 4; ++k) cellPos[k] = cell[k] * (1.0f / 256) + 1.0f / 512;
    float a = texel(perm_, cellPos[0] + offset[0] / 256, cellPos[1] + offset[1] / 256)[3];
    float b = texel(perm_, cellPos[2] + offset[2] / 256, cellPos[3] + offset[3] / 256)[3];
    const float* g = texel(grad_, a, b);
    float t = 0.6f - (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
    if (t < 0) return 0;
    t *= t;
    float gd = 0;
    for (int k = 0; k < 4; ++k) gd += (g[k] * 4 - 1) * d[k];
    return t * t * gd;
  }

  std::vector<float> perm_, grad_;
};

}  // namespace sceneref
