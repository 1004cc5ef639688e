// Tunnel flow: copies stream along z at speeds set by their vertex red, wrapping every 300
// units, on a path that winds in x and y.
#version 120
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform mat3 normalMatrix;
uniform float fTime;
varying vec3 viewNormal;
varying vec3 viewPosition;

void main() {
  vec4 world = modelMatrix * gl_Vertex;
  // GLSL mod with a negative divisor: the offset lies in (-300, 0].
  float o = mod(fTime * 15.0 * (1.0 + gl_Color.r * 1.8), -300.0);
  world.z -= o;
  world.y += sin(world.z * 0.04 + fTime * 0.19) * 7.0;
  world.x += cos(world.z * 0.03 + fTime * 0.3) * 7.0;
  vec4 view = viewMatrix * world;
  viewPosition = view.xyz;
  viewNormal = normalize(normalMatrix * gl_Normal);
  gl_Position = projectionMatrix * view;
  gl_FrontColor = gl_Color;
}
