// Maps the luminance of input0 onto the gradient cColor0 .. cColor1.
#version 120
uniform sampler2D input0;
uniform vec4 cColor0;
uniform vec4 cColor1;
varying vec2 pos;

void main() {
  vec4 c = texture2D(input0, pos);
  float v = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  gl_FragColor = cColor0 + (cColor1 - cColor0) * v;
}
