// Texture operators: hands the quad's texture coordinate to the fragment as `pos`.
#version 120
varying vec2 pos;

void main() {
  pos = gl_MultiTexCoord0.xy;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
