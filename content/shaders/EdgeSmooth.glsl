// Edge smoothing of a finished picture: where the luminance of the neighbourhood changes
// sharply, blends along the edge's direction (found from the four diagonal neighbours) so
// that stair steps become ramps; flat areas pass through unchanged. fVignette darkens the
// corners gently.
#version 120
uniform sampler2D input0;
uniform float rtWidth;
uniform float rtHeight;
uniform float fVignette;
varying vec2 pos;

float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

// Samples stay inside the picture: the input wraps, and the opposite edge is no neighbour.
vec3 at(vec2 p) {
  vec2 half_ = 0.5 / vec2(rtWidth, rtHeight);
  return texture2D(input0, clamp(p, half_, 1.0 - half_)).rgb;
}

void main() {
  vec2 px = 1.0 / vec2(rtWidth, rtHeight);
  vec3 centre = at(pos);
  float lM = lum(centre);
  float lNW = lum(at(pos + vec2(-px.x, px.y)));
  float lNE = lum(at(pos + px));
  float lSW = lum(at(pos - px));
  float lSE = lum(at(pos + vec2(px.x, -px.y)));
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));

  vec3 colour = centre;
  if (lMax - lMin > max(0.04, lMax * 0.1)) {
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -6.0, 6.0) * px;
    vec3 a = 0.5 * (at(pos - dir * (1.0 / 6.0)) + at(pos + dir * (1.0 / 6.0)));
    vec3 b = 0.5 * a + 0.25 * (at(pos - dir * 0.5) + at(pos + dir * 0.5));
    float lB = lum(b);
    colour = (lB < lMin || lB > lMax) ? a : b;
  }
  vec2 d = pos - 0.5;
  gl_FragColor = vec4(colour * (1.0 - fVignette * dot(d, d)), 1.0);
}
