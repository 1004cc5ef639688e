// Falling instances: each copy (its index in the vertex alpha) hangs 500 units per unit of
// alpha lower and is shown only for 0.1 after fTime * 0.3 reaches its alpha; outside that
// window it is moved 1050 units aside. fShare is the share of the copies drawn: a spawn that
// draws only the first of its copies gives them alphas of that many, which this puts back on
// the full count, so that every copy keeps its alpha (handed on to the fragment too).
#version 120
uniform mat4 modelMatrix;
uniform mat4 viewMatrix;
uniform mat4 projectionMatrix;
uniform mat3 normalMatrix;
uniform float fShare;
uniform float fTime;
varying vec3 viewNormal;
varying vec3 viewPosition;

void main() {
  float a = gl_Color.a * fShare;
  vec4 world = modelMatrix * (gl_Vertex + vec4(0.0, -a * 500.0, 0.0, 0.0));
  if (fTime * 0.3 < a || fTime * 0.3 - 0.1 > a) world.x += 1050.0;
  world.x += cos(a * 4.2 + 1.0) * 50.0;
  world.y += cos(a * 2.8 + 2.0) * 50.0;
  vec4 view = viewMatrix * world;
  viewPosition = view.xyz;
  viewNormal = normalize(normalMatrix * gl_Normal);
  gl_Position = projectionMatrix * view;
  gl_FrontColor = vec4(gl_Color.rgb, a);
}
