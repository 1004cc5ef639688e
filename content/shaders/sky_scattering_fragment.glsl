// Sky: Rayleigh and Mie in-scattering of the sun's light along the view ray, plus a flash on
// the copy whose vertex alpha matches fract(fPingCount / iNumInstances).
#version 120
uniform mat4 viewMatrix;
uniform float fDistScale;
uniform float fGhg;
uniform float fMieScatter;
uniform float fPingCount;
uniform float fPlingAttack;
uniform float fRayleighScatter;
uniform int iNumInstances;
uniform vec3 vSunColor;
uniform vec3 vSunPos;
varying vec3 viewPosition;

const float pi = 3.14159215;

void main() {
  vec3 betaR = vec3(pow(650e-9, -4.0), pow(540e-9, -4.0), pow(475e-9, -4.0)) * 4e-25 * fRayleighScatter;
  vec3 betaM = vec3(fMieScatter);
  float s = length(viewPosition) * fDistScale;
  vec3 sun = normalize((viewMatrix * vec4(vSunPos, 0.0)).xyz);
  // Looking straight at the sun the rounded dot product can exceed 1, outside acos's domain.
  float theta = acos(clamp(dot(normalize(viewPosition), sun), -1.0, 1.0));
  float c = cos(theta);

  vec3 rayleigh = 3.0 / (16.0 * pi) * (1.0 + c * c) * betaR;
  float g = fGhg;
  vec3 mie = 1.0 / (4.0 * pi) * (1.0 - g) * (1.0 - g) / pow(1.0 + g * g - 2.0 * g * c, 1.5) * betaM;
  vec3 extinction = betaR + betaM;
  vec3 light = (rayleigh + mie) / extinction * vSunColor * (1.0 - exp(-extinction * s));

  float p = fract(fPingCount / float(iNumInstances));
  float highlight = (gl_Color.a - 0.01 < p && p < gl_Color.a + 0.01) ? fPlingAttack : 0.0;
  gl_FragColor = vec4(light + highlight, 1.0);
}
