// Radial falloff from the centre, reaching black at distance fRadius.
#version 120
uniform sampler2D input0;
uniform int input0active;
uniform float fRadius;
varying vec2 pos;

void main() {
  vec4 c = input0active == 1 ? texture2D(input0, pos) : vec4(1.0);
  float d = distance(pos, vec2(0.5, 0.5));
  float m = max(0.0, 1.0 - d / fRadius);
  gl_FragColor = c * vec4(m, m, m, 1.0);
}
