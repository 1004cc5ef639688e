// Combines input0 (L) and input1 (R): colour by iColorOp, alpha by iAlphaOp.
#version 120
uniform sampler2D input0;
uniform sampler2D input1;
uniform int iAlphaOp;
uniform int iColorOp;
varying vec2 pos;

void main() {
  vec4 l = texture2D(input0, pos);
  vec4 r = texture2D(input1, pos);
  vec3 c = vec3(0.0);
  if (iColorOp == 0) c = l.rgb + r.rgb;
  else if (iColorOp == 1 || iColorOp == 7) c = l.rgb * r.rgb;
  else if (iColorOp == 2) c = abs(l.rgb - r.rgb);
  else if (iColorOp == 3) c = l.rgb - r.rgb;
  else if (iColorOp == 4) c = r.rgb - l.rgb;
  else if (iColorOp == 5) c = max(l.rgb, r.rgb);
  else if (iColorOp == 6) c = min(l.rgb, r.rgb);
  float a = 0.0;
  if (iAlphaOp == 0) a = l.a + r.a;
  else if (iAlphaOp == 1) a = l.a * r.a;
  else if (iAlphaOp == 2) a = l.a;
  else if (iAlphaOp == 3) a = r.a;
  gl_FragColor = vec4(c, a);
}
