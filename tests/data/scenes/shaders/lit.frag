uniform vec3 vLight;
void main() { gl_FragColor = vec4(lambert(vec3(0.0, 0.0, 1.0), vLight)); }