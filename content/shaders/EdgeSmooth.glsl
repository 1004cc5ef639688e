// A scene's finish in one pass: input1, the scene's picture, with its edges smoothed; then
// the colour grade (the picture's luminance mapped onto the gradient cGrade0 .. cGrade1, mixed
// in by fGrade: 0 leaves the picture as it is); then the light of input0 (the glow) added;
// then fScale and fOffset (the fades and flashes) and a gentle vignette of strength fVignette.
// Edge smoothing: where the luminance around a pixel changes sharply, the pixel is blended
// towards a tent blur of its 3 x 3 neighbourhood, so that stair steps become ramps; flat areas
// and soft gradients pass unchanged. Any further light belongs in the glow's texture: every
// read here is a full-screen one.
#version 120
uniform sampler2D input0;
uniform sampler2D input1;
uniform float rtWidth;
uniform float rtHeight;
uniform vec4 cGrade0;
uniform vec4 cGrade1;
uniform float fGrade;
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
  // Two reads half a pixel off the centre, diagonally, each the mean of a 2 x 2 block (the
  // linear filter does the averaging): together with the centre they show an edge through
  // the 3 x 3 block, and their mean is a tent blur of it, which turns a stair step into a ramp.
  vec2 half_ = 0.5 / vec2(rtWidth, rtHeight);
  vec3 colour = at(pos);
  vec3 ne = at(pos + half_);
  vec3 sw = at(pos - half_);
  float lM = lum(colour), lNE = lum(ne), lSW = lum(sw);
  float lMin = min(lM, min(lNE, lSW));
  float lMax = max(lM, max(lNE, lSW));
  float contrast = lMax - lMin;
  float edge = clamp((contrast - max(0.02, lMax * 0.05)) * 8.0, 0.0, 1.0);
  colour = mix(colour, 0.5 * (ne + sw), edge);
  colour = mix(colour, cGrade0.rgb + (cGrade1.rgb - cGrade0.rgb) * lum(colour), fGrade);
  colour += texture2D(input0, pos).rgb;
  vec2 d = pos - 0.5;
  gl_FragColor = vec4((colour * fScale + fOffset) * (1.0 - fVignette * dot(d, d)), 1.0);
}
