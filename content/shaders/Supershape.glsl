// Mask of a 2D supershape around the centre, with a soft edge of width 1 / fTransition.
#version 120
uniform sampler2D input0;
uniform int input0active;
uniform float fA;
uniform float fB;
uniform float fN1;
uniform float fN2;
uniform float fN3;
uniform float fScale;
uniform float fTransition;
uniform int iM;
varying vec2 pos;

void main() {
  vec4 c = input0active == 1 ? texture2D(input0, pos) : vec4(1.0);
  vec2 o = pos - vec2(0.5, 0.5);
  float theta = atan(o.y, o.x);
  float d = length(o);
  float m = float(iM) / 4.0;
  float r = 1.0 / pow(pow(abs(cos(m * theta) / fA), fN2) + pow(abs(sin(m * theta) / fB), fN3), 1.0 / fN1);
  float mul = smoothstep(0.0, 1.0, 0.5 + (r * fScale - d) * fTransition / fScale);
  gl_FragColor = vec4(c.rgb * mul, 1.0);
}
