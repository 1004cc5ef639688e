// Shifts input0 by (fXOffset, fYOffset); an axis without wrapping leaves transparent black.
#version 120
uniform sampler2D input0;
uniform float fXOffset;
uniform float fYOffset;
uniform int iXWrap;
uniform int iYWrap;
varying vec2 pos;

void main() {
  vec2 p = pos - vec2(fXOffset, fYOffset);
  vec4 c = texture2D(input0, p);
  if (iXWrap == 0 && (p.x < 0.0 || p.x >= 1.0)) c = vec4(0.0);
  if (iYWrap == 0 && (p.y < 0.0 || p.y >= 1.0)) c = vec4(0.0);
  gl_FragColor = c;
}
