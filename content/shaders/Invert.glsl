// Inverted colour, opaque.
#version 120
uniform sampler2D input0;
varying vec2 pos;

void main() {
  vec4 c = texture2D(input0, pos);
  gl_FragColor = vec4(1.0 - c.rgb, 1.0);
}
