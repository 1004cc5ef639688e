// Soft step of the luminance of input0 at fThreshold; iOp chooses where the step goes.
#version 120
uniform sampler2D input0;
uniform float fSmoothness;
uniform float fThreshold;
uniform int iOp;
varying vec2 pos;

// smoothstep written out, so that zero smoothness is a hard step rather than undefined.
float step01(float e0, float e1, float x) {
  float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

void main() {
  vec4 c = texture2D(input0, pos);
  float v = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  float l = step01(fThreshold - fSmoothness, fThreshold + fSmoothness, v);
  vec4 o = vec4(0.0);
  if (iOp == 0) o = vec4(l, l, l, 1.0);
  else if (iOp == 1) o = vec4(1.0, 1.0, 1.0, l);
  else if (iOp == 2) o = vec4(c.rgb, l);
  else if (iOp == 3) o = vec4(c.rgb * l, c.a);
  gl_FragColor = o;
}
