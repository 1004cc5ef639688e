// Concentric sine rings around (fXCenter, fYCenter).
#version 120
uniform sampler2D input0;
uniform int input0active;
uniform float fExponent;
uniform float fFrequency;
uniform float fOffset;
uniform float fPhase;
uniform float fScale;
uniform float fXCenter;
uniform float fYCenter;
varying vec2 pos;

void main() {
  vec4 c = input0active == 1 ? texture2D(input0, pos) : vec4(1.0);
  float d = distance(pos, vec2(fXCenter, fYCenter));
  float m = fOffset + fScale * sin(fPhase + pow(d, fExponent) * fFrequency);
  gl_FragColor = c * vec4(m, m, m, 1.0);
}
