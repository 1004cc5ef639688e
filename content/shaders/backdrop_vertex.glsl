// Backdrop: a full-view quad that shows a texture made elsewhere (the sky, drawn once or at a
// smaller size), by its own texture coordinate.
#version 120
uniform mat4 modelViewProjectionMatrix;
varying vec2 texturePosition;

void main() {
  texturePosition = gl_MultiTexCoord0.xy;
  gl_Position = modelViewProjectionMatrix * gl_Vertex;
}
