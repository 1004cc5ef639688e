// Scaled backdrop: the material's first texture, smaller than the target, opaque. fSize is the
// texture's size as a share of the target's; the reads stay half a texel inside its edges, as
// the input wraps and the opposite edge of a sky is no neighbour.
#version 120
uniform sampler2D input0;
uniform float rtWidth;
uniform float rtHeight;
uniform float fSize;
varying vec2 texturePosition;

void main() {
  vec2 inside = 0.5 / (vec2(rtWidth, rtHeight) * max(fSize, 0.01));
  gl_FragColor = vec4(texture2D(input0, clamp(texturePosition, inside, 1.0 - inside)).rgb, 1.0);
}
