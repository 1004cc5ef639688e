uniform mat4 modelViewProjectionMatrix;
void main() {
  gl_FrontColor = gl_Color;
  gl_Position = modelViewProjectionMatrix * gl_Vertex;
}
