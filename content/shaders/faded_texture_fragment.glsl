// Texture faded by the distance from the eye: dark at the eye, brightest a few units away,
// fading out towards 90 units.
#version 120
uniform sampler2D input0;
varying vec3 viewPosition;
varying vec2 texturePosition;

void main() {
  vec4 col = texture2D(input0, texturePosition);
  float d = length(viewPosition);
  float fade = exp(-d * d / (90.0 * 90.0));
  float near = 1.0 - exp(-d * d / 10.0);
  gl_FragColor = vec4(col.rgb * fade * near, 1.0);
}
