// fOffset + fScale * input0, on the colour only (iAlphaOp 0) or on all four components.
#version 120
uniform sampler2D input0;
uniform float fOffset;
uniform float fScale;
uniform int iAlphaOp;
varying vec2 pos;

void main() {
  vec4 c = texture2D(input0, pos);
  if (iAlphaOp == 0) gl_FragColor = vec4(fOffset + fScale * c.rgb, c.a);
  else gl_FragColor = fOffset + fScale * c;
}
