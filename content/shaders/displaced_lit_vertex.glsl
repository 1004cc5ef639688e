// Noise displacement with the displaced surface's own normal: each vertex of a unit sphere
// moves along its normal by fAmplitude times simplex noise of (position x fRoughness, fTime),
// and the normal is taken across two nearby displaced points, so light follows the bulges.
// Needs the simplex noise library linked.
#version 120
uniform mat4 modelViewMatrix;
uniform mat4 modelViewProjectionMatrix;
uniform mat3 normalMatrix;
uniform float fAmplitude;
uniform float fRoughness;
uniform float fTime;
varying vec3 viewNormal;
varying vec3 viewPosition;

float snoise(vec4 p);

vec3 displaced(vec3 q) {
  vec3 n = normalize(q);
  return n + n * snoise(vec4(n * fRoughness, fTime)) * fAmplitude;
}

void main() {
  vec3 n = normalize(gl_Normal);
  vec3 t1 = normalize(cross(n, abs(n.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
  vec3 t2 = cross(n, t1);
  vec3 p0 = displaced(n);
  vec3 normal = normalize(cross(displaced(n + t1 * 0.02) - p0, displaced(n + t2 * 0.02) - p0));
  if (dot(normal, n) < 0.0) normal = -normal;
  vec4 v = vec4(p0 * length(gl_Vertex.xyz), 1.0);
  viewPosition = (modelViewMatrix * v).xyz;
  viewNormal = normalize(normalMatrix * normal);
  gl_Position = modelViewProjectionMatrix * v;
  gl_FrontColor = gl_Color;
}
