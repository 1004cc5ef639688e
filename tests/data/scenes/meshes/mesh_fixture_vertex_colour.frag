void main() { gl_FragColor = vec4(gl_Color.rgb, 1.0); }
