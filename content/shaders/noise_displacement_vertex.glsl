// Noise displacement: moves each vertex along its normal by four-dimensional simplex noise
// of its position (scaled by fRoughness) and fTime. Needs the simplex noise library linked.
#version 120
uniform mat4 modelViewMatrix;
uniform mat4 modelViewProjectionMatrix;
uniform mat3 normalMatrix;
uniform float fAmplitude;
uniform float fRoughness;
uniform float fTime;
varying vec3 viewNormal;
varying vec3 viewPosition;
varying vec2 texturePosition;

float snoise(vec4 p);

void main() {
  vec4 v = gl_Vertex;
  v.xyz += normalize(gl_Normal) * snoise(vec4(gl_Vertex.xyz * fRoughness, fTime)) * fAmplitude;
  texturePosition = gl_MultiTexCoord0.xy;
  viewPosition = (modelViewMatrix * v).xyz;
  viewNormal = normalize(normalMatrix * gl_Normal);
  gl_Position = modelViewProjectionMatrix * v;
  gl_FrontColor = gl_Color;
}
