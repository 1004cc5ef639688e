// A lit surface: hemisphere ambient (sky colour from above, ground colour from below), diffuse
// and a specular highlight from a point light, a rim of sky light around the silhouette, and
// fog towards the sky colour with distance; within about fNear units of the eye (when fNear is
// above 0) the surface fades into the sky colour too. fTint blends the vertex colour into the base.
#version 120
uniform mat4 viewMatrix;
uniform vec4 cColor;
uniform vec4 cGround;
uniform vec4 cSky;
uniform float fFog;
uniform float fNear;
uniform float fRim;
uniform float fTint;
uniform vec3 vLightPos;
varying vec3 viewNormal;
varying vec3 viewPosition;

void main() {
  vec3 n = normalize(viewNormal);
  vec3 e = normalize(-viewPosition);
  // Surfaces seen from behind (open meshes, culling off) are lit as their front.
  if (dot(n, e) < 0.0) n = -n;
  vec3 l = normalize((viewMatrix * vec4(vLightPos, 1.0)).xyz - viewPosition);
  vec3 up = normalize((viewMatrix * vec4(0.0, 1.0, 0.0, 0.0)).xyz);
  vec3 base = mix(cColor.rgb, gl_Color.rgb, fTint);

  vec3 ambient = mix(cGround.rgb, cSky.rgb, dot(n, up) * 0.5 + 0.5) * base;
  float diffuse = max(dot(n, l), 0.0);
  // Powers by repeated squaring: cheaper than pow's logarithm and exponential per pixel.
  float h = max(dot(n, normalize(l + e)), 0.0);
  float h3 = h * h * h;
  float h6 = h3 * h3;
  float h12 = h6 * h6;
  float h24 = h12 * h12;
  float specular = diffuse > 0.0 ? h24 * h24 : 0.0;
  float r = 1.0 - max(dot(n, e), 0.0);
  float rim = r * r * r * fRim;
  vec3 colour = ambient + base * diffuse + vec3(specular * 0.6) + cSky.rgb * rim;

  float d2 = dot(viewPosition, viewPosition);
  float fog = 1.0 - exp(-fFog * fFog * d2);
  if (fNear > 0.0) fog = max(fog, exp(-d2 / (fNear * fNear)));
  gl_FragColor = vec4(mix(colour, cSky.rgb, fog), 1.0);
}
