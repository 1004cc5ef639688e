// A scene's finish in one pass: input1, the scene's picture, with its edges smoothed; then
// the light of input0 (the glow) and, when given, input2 added; then fScale and fOffset (the
// fades and flashes) and a gentle vignette of strength fVignette. Edge smoothing: where the
// luminance around a pixel changes sharply, the pixel is blended along the edge's direction
// (found from its four diagonal neighbours), so that stair steps become ramps; flat areas
// and soft gradients pass unchanged.
#version 120
uniform sampler2D input0;
uniform sampler2D input1;
uniform sampler2D input2;
uniform int input2active;
uniform float rtWidth;
uniform float rtHeight;
uniform float fOffset;
uniform float fScale;
uniform float fVignette;
varying vec2 pos;

float lum(vec3 c) { return dot(c, vec3(0.3, 0.59, 0.11)); }

// Samples stay inside the picture: the input wraps, and the opposite edge is no neighbour.
vec3 at(vec2 p) {
  vec2 inside = 0.5 / vec2(rtWidth, rtHeight);
  return texture2D(input1, clamp(p, inside, 1.0 - inside)).rgb;
}

void main() {
  vec2 px = 1.0 / vec2(rtWidth, rtHeight);
  vec3 colour = at(pos);
  float lM = lum(colour);
  float lNW = lum(at(pos + vec2(-px.x, px.y)));
  float lNE = lum(at(pos + px));
  float lSW = lum(at(pos - px));
  float lSE = lum(at(pos + vec2(px.x, -px.y)));
  float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  if (lMax - lMin > max(0.04, lMax * 0.1)) {
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -4.0, 4.0) * px;
    colour = 0.5 * (at(pos - dir * (1.0 / 6.0)) + at(pos + dir * (1.0 / 6.0)));
  }
  colour += texture2D(input0, pos).rgb;
  if (input2active == 1) colour += texture2D(input2, pos).rgb;
  vec2 d = pos - 0.5;
  gl_FragColor = vec4((colour * fScale + fOffset) * (1.0 - fVignette * dot(d, d)), 1.0);
}
