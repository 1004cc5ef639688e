/*
 * Computes what a texture operator should output at one fragment, so that GPU results can be
 * compared with it. Operator::at picks a formula by operator name and evaluates it at a point in 0
 * to 1 texture coordinates, reading parameters by uniform name and input pictures through Image.
 * Operator inputs are filtered bilinearly, while the permutation texture is read by nearest texel.
 * An Operator holds references to its Params and Inputs, and Inputs holds plain pointers to
 * images, so all of these must outlive it.
 */
#pragma once
// CPU reference of the texture operators, fragment by fragment, in single precision.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace ref {

using Vec4 = std::array<float, 4>;

// Texels in rows from the bottom, sampled with repeat wrapping like the operator inputs.
struct Image {
  int w = 0, h = 0;
  std::vector<float> rgba;

  Vec4 texel(int x, int y) const {
    // The second modulo brings negative coordinates into range: with w = 32, x = -1 becomes 31 and
    // x = 32 becomes 0. The image must not be empty, as w and h are divisors.
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    const float* t = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {t[0], t[1], t[2], t[3]};
  }
  Vec4 linear(float s, float t) const {
    // Texel centres lie at (i + 0.5) / w, hence the half-texel shift. With w = 32, s = 1/64 gives
    // u = 0 and returns texel 0 alone, while s = 0 gives u = -0.5 and averages texels 31 and 0.
    float u = s * w - 0.5f, v = t * h - 0.5f;
    int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    float a = u - std::floor(u), b = v - std::floor(v);
    Vec4 r;
    for (int k = 0; k < 4; ++k)
      r[k] = (1 - a) * (1 - b) * texel(x0, y0)[k] + a * (1 - b) * texel(x0 + 1, y0)[k] +
             (1 - a) * b * texel(x0, y0 + 1)[k] + a * b * texel(x0 + 1, y0 + 1)[k];
    return r;
  }
  Vec4 nearest(float s, float t) const {
    return texel(static_cast<int>(std::floor(s * w)), static_cast<int>(std::floor(t * h)));
  }
};

struct Inputs {
  const Image* image[3] = {};  // null: no texture (blank, or inactive for optional inputs)
  const Image* perm = nullptr;
  int width = 0, height = 0;   // render-target size
};

using Params = std::map<std::string, Vec4>;

// Rounds down as GLSL does, so a negative x lands in 0 to y: glslMod(-0.25, 1) is 0.75, where
// std::fmod would give -0.25.
inline float glslMod(float x, float y) { return x - y * std::floor(x / y); }
inline float fract(float x) { return x - std::floor(x); }
inline float mix(float a, float b, float t) { return a * (1 - t) + b * t; }
inline float smoothstep(float e0, float e1, float x) {
  // With e0 equal to e1 the quotient is infinite and the clamp turns it into a hard step, 0 below
  // the edge and 1 above; x must not sit exactly on such an edge, where 0 / 0 is NaN.
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
inline float lum(const Vec4& c) { return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]; }

class Operator {
 public:
  Operator(const Params& p, const Inputs& in) : p_(p), in_(in) {}

  Vec4 at(const std::string& op, float x, float y) const {
    if (op == "CircleGen") return circleGen(x, y);
    if (op == "CircleWaver") return circleWaver(x, y);
    if (op == "DirectionalBlur") return directionalBlur(x, y);
    if (op == "Invert") return invert(x, y);
    if (op == "LinearColor") return linearColor(x, y);
    if (op == "Mix") return mixOp(x, y);
    if (op == "Offset") return offset(x, y);
    if (op == "Overlay") return overlay(x, y);
    if (op == "PerlinNoise") return perlin(x, y);
    if (op == "Supershape") return supershape(x, y);
    if (op == "Threshold") return threshold(x, y);
    if (op == "TransformColor") return transformColor(x, y);
    // An unknown name yields NaN, for which ordered comparisons are false.
    return {NAN, NAN, NAN, NAN};
  }

 private:
  // A parameter missing from the map reads as 0.
  float f(const char* n) const { auto it = p_.find(n); return it == p_.end() ? 0.0f : it->second[0]; }
  int i(const char* n) const { return static_cast<int>(f(n)); }
  Vec4 c(const char* n) const { auto it = p_.find(n); return it == p_.end() ? Vec4{} : it->second; }
  Vec4 sample(int input, float x, float y) const {
    return in_.image[input] ? in_.image[input]->linear(x, y) : Vec4{0, 0, 0, 0};
  }
  // A missing input counts as opaque white here, not transparent black as in sample, so shape
  // operators show their bare shape when nothing is connected.
  Vec4 optional0(float x, float y) const { return in_.image[0] ? in_.image[0]->linear(x, y) : Vec4{1, 1, 1, 1}; }
  static Vec4 scaled(const Vec4& col, float m) { return {col[0] * m, col[1] * m, col[2] * m, col[3]}; }

  Vec4 circleGen(float x, float y) const {
    float d = std::hypot(x - 0.5f, y - 0.5f);
    // A cone that falls from 1 at the centre to 0 at the radius: with fRadius 0.5, a distance of
    // 0.25 gives 0.5. Alpha is not scaled.
    return scaled(optional0(x, y), std::max(0.0f, 1 - d / f("fRadius")));
  }
  Vec4 circleWaver(float x, float y) const {
    float d = std::hypot(x - f("fXCenter"), y - f("fYCenter"));
    float m = f("fOffset") + f("fScale") * std::sin(f("fPhase") + std::pow(d, f("fExponent")) * f("fFrequency"));
    return scaled(optional0(x, y), m);
  }
  Vec4 directionalBlur(float x, float y) const {
    float w = static_cast<float>(in_.width), h = static_cast<float>(in_.height);
    float phase = f("fPhase") + lum(sample(1, x, y)) * f("fPhaseModulation");
    // The length is a fraction of the target's diagonal, turned into pixels: in a 32 × 32 target
    // the diagonal is 45.25, so fLength 0.2 without modulation gives 9.05 and nine samples. Input
    // 1 modulates the angle, input 2 the length.
    float len = (f("fLength") + lum(sample(2, x, y)) * f("fLengthModulation")) * std::sqrt(w * w + h * h);
    float dev = len / 3;
    // One step is one target pixel along the angle; dividing by w and h separately keeps that true
    // in targets that are not square.
    float sx = std::cos(phase) / w, sy = std::sin(phase) / h;
    float px = x - sx * len / 2, py = y - sy * len / 2;
    Vec4 sum{};
    float weight = 0;
    for (int k = 0; k < static_cast<int>(len); ++k) {
      // A Gaussian whose deviation is a third of the length, centred at len / 2. The first sample
      // has s = -1.5 / 1.41 and so a weight of about 0.32.
      float s = (k - len / 2) / (dev * 1.41f);
      float wk = std::exp(-s * s);
      Vec4 t = sample(0, px, py);
      for (int j = 0; j < 4; ++j) sum[j] += t[j] * wk;
      weight += wk;
      px += sx;
      py += sy;
    }
    // Below one pixel the loop adds nothing and the weight stays 0, so the input is returned
    // instead of 0 / 0.
    if (static_cast<int>(len) <= 0) return sample(0, x, y);
    return {sum[0] / weight, sum[1] / weight, sum[2] / weight, sum[3] / weight};
  }
  Vec4 invert(float x, float y) const {
    Vec4 t = sample(0, x, y);
    return {1 - t[0], 1 - t[1], 1 - t[2], 1};
  }
  Vec4 linearColor(float x, float y) const {
    float v = lum(sample(0, x, y));
    Vec4 a = c("cColor0"), b = c("cColor1"), r;
    for (int k = 0; k < 4; ++k) r[k] = a[k] + (b[k] - a[k]) * v;
    return r;
  }
  Vec4 mixOp(float x, float y) const {
    Vec4 l = sample(0, x, y), r = sample(1, x, y), o;
    for (int k = 0; k < 3; ++k) {
      // iColorOp must lie in 0 to 7 and iAlphaOp in 0 to 3: the switch has no default and the
      // alpha table has four entries.
      switch (i("iColorOp")) {
        case 0: o[k] = l[k] + r[k]; break;
        case 1: case 7: o[k] = l[k] * r[k]; break;
        case 2: o[k] = std::abs(l[k] - r[k]); break;
        case 3: o[k] = l[k] - r[k]; break;
        case 4: o[k] = r[k] - l[k]; break;
        case 5: o[k] = std::max(l[k], r[k]); break;
        case 6: o[k] = std::min(l[k], r[k]); break;
      }
    }
    const float alphas[4] = {l[3] + r[3], l[3] * r[3], l[3], r[3]};
    o[3] = alphas[i("iAlphaOp")];
    return o;
  }
  Vec4 offset(float x, float y) const {
    float px = x - f("fXOffset"), py = y - f("fYOffset");
    // The range is half open: a coordinate of exactly 1 counts as outside and gives transparent
    // black, while 0 is inside.
    if (i("iXWrap") == 0 && (px < 0 || px >= 1)) return {0, 0, 0, 0};
    if (i("iYWrap") == 0 && (py < 0 || py >= 1)) return {0, 0, 0, 0};
    return sample(0, px, py);
  }
  Vec4 overlay(float x, float y) const {
    Vec4 c0 = sample(0, x, y), c1 = sample(1, x, y), top, bottom, o;
    float t = static_cast<float>(i("iTopLayer"));
    for (int k = 0; k < 4; ++k) {
      // With t at 0 or 1 this selects rather than blends: t = 0 puts input 0 on top, t = 1 swaps
      // the two.
      top[k] = c0[k] * (1 - t) + c1[k] * t;
      bottom[k] = c0[k] * t + c1[k] * (1 - t);
    }
    float a = top[3] + bottom[3] * (1 - top[3]);
    // Colours are not premultiplied, so the weighted sum is divided by the combined alpha, which
    // must not be 0. A top alpha of 0.5 over an opaque bottom gives a = 1 and an even blend.
    for (int k = 0; k < 3; ++k) o[k] = (top[k] * top[3] + bottom[k] * bottom[3] * (1 - top[3])) / a;
    o[3] = a;
    return o;
  }

  static float fade(float t) { return t * t * t * (t * (6 * t - 15) + 10); }
  float cornerValue(float qx, float qy, float seed, float size) const {
    const float px = 1.0f / 256;
    // Wrapping at size lattice cells makes the noise tile across the 0 to 1 range.
    qx = glslMod(qx, size * px);
    qy = glslMod(qy, size * px);
    // The seed moves the lookup in both directions: seed 300 shifts it by 300 mod 256 = 44 texels
    // in x and by 300 / 256, about 1.17 texels, in y.
    float rx = glslMod(qx, size / 255) + glslMod(seed, 256) / 256 + size / 256;
    float ry = glslMod(qy, size / 255) + seed / 256 / 256 + size / 256;
    return in_.perm->nearest(rx, ry)[3];
  }
  float noise(float x, float y, float seed, float size) const {
    const float px = 1.0f / 256, half = 1.0f / 512;
    float pix = px * std::floor(x * size) + half, piy = px * std::floor(y * size) + half;
    float pfx = fract(x * size), pfy = fract(y * size);
    // Takes the permuted value at a cell corner as an angle and returns the dot product of that
    // unit direction with the offset from the corner to the point.
    auto g = [&](int kx, int ky) {
      float angle = 6.2830f * cornerValue(pix + kx * px, piy + ky * px, seed, size);
      return std::cos(angle) * (pfx - kx) + std::sin(angle) * (pfy - ky);
    };
    float a = mix(g(0, 0), g(1, 0), fade(pfx));
    float b = mix(g(0, 1), g(1, 1), fade(pfx));
    return mix(a, b, fade(pfy));
  }
  Vec4 perlin(float x, float y) const {
    float n = 0, factor = f("fRandomness"), size = std::ldexp(1.0f, i("iStartOctave"));
    float seed = static_cast<float>(i("iSeed"));
    // Stops before octave 9, so the finest lattice has 256 cells, one per texel of the permutation
    // texture's width. Start octave 8 with four octaves therefore adds just one.
    for (int k = 0; k < i("iNumOctaves") && i("iStartOctave") + k < 9; ++k) {
      float v = noise(x + 0.5f / size, y + 0.5f / size, seed, size) * factor;
      if (i("iType") == 1) v = std::abs(v);
      n += v;
      factor *= f("fRoughness");
      size *= 2;
    }
    float v = f("fHeight") + n;
    return {v, v, v, 1};
  }
  Vec4 supershape(float x, float y) const {
    Vec4 col = optional0(x, y);
    float ox = x - 0.5f, oy = y - 0.5f;
    float theta = std::atan2(oy, ox), d = std::hypot(ox, oy), m = i("iM") / 4.0f;
    // With iM 4, fA and fB 1 and all exponents 2, the sum is cos² + sin² = 1, so r is 1 at every
    // angle and the outline is a circle of radius fScale.
    float r = 1 / std::pow(std::pow(std::abs(std::cos(m * theta) / f("fA")), f("fN2")) +
                               std::pow(std::abs(std::sin(m * theta) / f("fB")), f("fN3")),
                           1 / f("fN1"));
    // The factor is 0.5 on the outline. With fScale 0.3 and fTransition 10 it reaches 1 at 0.015
    // inside and 0 at 0.015 outside.
    float mul = smoothstep(0, 1, 0.5f + (r * f("fScale") - d) * f("fTransition") / f("fScale"));
    return {col[0] * mul, col[1] * mul, col[2] * mul, 1};
  }
  Vec4 threshold(float x, float y) const {
    Vec4 t = sample(0, x, y);
    float l = smoothstep(f("fThreshold") - f("fSmoothness"), f("fThreshold") + f("fSmoothness"), lum(t));
    switch (i("iOp")) {
      case 0: return {l, l, l, 1};
      case 1: return {1, 1, 1, l};
      case 2: return {t[0], t[1], t[2], l};
      default: return {t[0] * l, t[1] * l, t[2] * l, t[3]};
    }
  }
  Vec4 transformColor(float x, float y) const {
    Vec4 t = sample(0, x, y), o;
    for (int k = 0; k < 4; ++k) o[k] = f("fOffset") + f("fScale") * t[k];
    // Puts back the input alpha that the loop has just transformed.
    if (i("iAlphaOp") == 0) o[3] = t[3];
    return o;
  }

  const Params& p_;
  const Inputs& in_;
};

}  // namespace ref
