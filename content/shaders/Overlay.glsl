// Alpha-composites one input over the other; iTopLayer 0 puts input0 on top.
#version 120
uniform sampler2D input0;
uniform sampler2D input1;
uniform int iTopLayer;
varying vec2 pos;

void main() {
  vec4 c0 = texture2D(input0, pos);
  vec4 c1 = texture2D(input1, pos);
  float t = float(iTopLayer);
  vec4 top = c0 * (1.0 - t) + c1 * t;
  vec4 bottom = c0 * t + c1 * (1.0 - t);
  float a = top.a + bottom.a * (1.0 - top.a);
  vec3 c = (top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a;
  gl_FragColor = vec4(c, a);
}
