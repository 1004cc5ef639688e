// Billboard: turns the object about its origin so that it faces the eye, and hands on the
// first texture coordinate.
#version 120
uniform mat4 modelViewMatrix;
uniform mat4 modelViewProjectionMatrix;
uniform mat4 inverseModelViewMatrix;
uniform mat3 normalMatrix;
varying vec3 viewNormal;
varying vec3 viewPosition;
varying vec2 texturePosition;

void main() {
  // The eye in object space, and a frame whose third axis points away from it.
  vec3 f = normalize((inverseModelViewMatrix * vec4(0.0, 0.0, 0.0, 1.0)).xyz);
  vec3 up = normalize(cross(f, vec3(1.0, 0.0, 0.0)));
  vec3 s = cross(f, up);
  vec3 u = cross(s, f);
  mat3 facing = mat3(s, u, -f);

  texturePosition = gl_MultiTexCoord0.xy;
  viewPosition = (modelViewMatrix * gl_Vertex).xyz;
  viewNormal = normalize(normalMatrix * (facing * gl_Normal));
  gl_Position = modelViewProjectionMatrix * vec4(facing * gl_Vertex.xyz, gl_Vertex.w);
}
