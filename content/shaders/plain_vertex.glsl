// Plain transform: view and world positions, view normal and the vertex colour.
#version 120
uniform mat4 modelMatrix;
uniform mat4 modelViewMatrix;
uniform mat4 modelViewProjectionMatrix;
uniform mat3 normalMatrix;
varying vec3 viewNormal;
varying vec3 viewPosition;
varying vec3 worldPosition;

void main() {
  viewPosition = (modelViewMatrix * gl_Vertex).xyz;
  worldPosition = (modelMatrix * gl_Vertex).xyz;
  viewNormal = normalize(normalMatrix * gl_Normal);
  gl_Position = modelViewProjectionMatrix * gl_Vertex;
  gl_FrontColor = gl_Color;
}
