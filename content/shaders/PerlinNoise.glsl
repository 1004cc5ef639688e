// Fractal gradient noise; the permutation texture's alpha gives each lattice corner an angle.
#version 120
uniform sampler2D permTexture;
uniform float fHeight;
uniform float fRandomness;
uniform float fRoughness;
uniform int iNumOctaves;
uniform int iSeed;
uniform int iStartOctave;
uniform int iType;
varying vec2 pos;

const float px = 1.0 / 256.0;
const float halfTexel = 1.0 / 512.0;

float fade(float t) { return t * t * t * (t * (6.0 * t - 15.0) + 10.0); }

float cornerValue(vec2 q, float seed, float size) {
  q = mod(q, size * px);
  vec2 r = mod(q, size / 255.0) + vec2(mod(seed, 256.0), seed / 256.0) / 256.0 + vec2(size) / 256.0;
  // r lands anywhere inside its texel, at times within a rounding of its edge: read that
  // texel at its centre, so that every driver picks the same one.
  return texture2D(permTexture, (floor(r * 256.0) + 0.5) / 256.0).a;
}

float corner(vec2 pi, vec2 pf, vec2 k, float seed, float size) {
  float angle = 6.2830 * cornerValue(pi + k * px, seed, size);
  return dot(vec2(cos(angle), sin(angle)), pf - k);
}

float noise(vec2 p, float seed, float size) {
  vec2 pi = px * floor(p * size) + halfTexel;
  vec2 pf = fract(p * size);
  float a = mix(corner(pi, pf, vec2(0.0, 0.0), seed, size), corner(pi, pf, vec2(1.0, 0.0), seed, size), fade(pf.x));
  float b = mix(corner(pi, pf, vec2(0.0, 1.0), seed, size), corner(pi, pf, vec2(1.0, 1.0), seed, size), fade(pf.x));
  return mix(a, b, fade(pf.y));
}

void main() {
  float n = 0.0;
  float factor = fRandomness;
  float size = exp2(float(iStartOctave));
  float seed = float(iSeed);
  for (int i = 0; i < iNumOctaves && iStartOctave + i < 9; ++i) {
    float v = noise(pos + 0.5 / size, seed, size) * factor;
    if (iType == 1) v = abs(v);
    n += v;
    factor *= fRoughness;
    size *= 2.0;
  }
  gl_FragColor = vec4(vec3(fHeight + n), 1.0);
}
