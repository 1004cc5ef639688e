// A flat colour lit by one white point light: diffuse and a tight specular highlight on the
// side that faces the light.
#version 120
uniform mat4 viewMatrix;
uniform vec4 cColor;
uniform vec3 vLightPos;
varying vec3 viewNormal;
varying vec3 viewPosition;

void main() {
  vec3 light = (viewMatrix * vec4(vLightPos, 1.0)).xyz;
  vec3 n = normalize(viewNormal);
  vec3 l = normalize(light - viewPosition);
  float lambert = dot(n, l);
  vec4 colour = cColor;
  if (lambert > 0.0) {
    vec3 e = normalize(-viewPosition);
    vec3 r = reflect(-l, n);
    colour += vec4(1.0) * lambert * 0.5 + vec4(1.0) * pow(max(dot(r, e), 0.0), 80.0) * 0.3;
  }
  gl_FragColor = colour;
}
