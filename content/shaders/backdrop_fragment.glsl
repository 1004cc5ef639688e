// Backdrop: the material's first texture, of the target's own size (its alpha, the sky's, is 1).
// Every pixel reads its texel's centre, so the wrapping filter takes nothing from the opposite
// edge and the coordinate needs no clamp: a read of the interpolated coordinate as it is costs
// a software rasterizer less than one of a computed coordinate.
#version 120
uniform sampler2D input0;
varying vec2 texturePosition;

void main() {
  gl_FragColor = texture2D(input0, texturePosition);
}
