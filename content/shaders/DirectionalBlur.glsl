// Gaussian line blur of input0; input1 turns the direction, input2 stretches the length.
#version 120
uniform sampler2D input0;
uniform sampler2D input1;
uniform sampler2D input2;
uniform float fLength;
uniform float fLengthModulation;
uniform float fPhase;
uniform float fPhaseModulation;
uniform float rtWidth;
uniform float rtHeight;
varying vec2 pos;

float lum(vec4 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

void main() {
  float phase = fPhase + lum(texture2D(input1, pos)) * fPhaseModulation;
  float len = (fLength + lum(texture2D(input2, pos)) * fLengthModulation) * sqrt(rtWidth * rtWidth + rtHeight * rtHeight);
  float dev = len / 3.0;
  vec2 stp = vec2(cos(phase) / rtWidth, sin(phase) / rtHeight);
  vec2 p = pos - stp * len / 2.0;
  vec4 sum = vec4(0.0);
  float weight = 0.0;
  int taps = int(len);
  for (int i = 0; i < taps; ++i) {
    float s = (float(i) - len / 2.0) / (dev * 1.41);
    float w = exp(-s * s);
    sum += texture2D(input0, p) * w;
    weight += w;
    p += stp;
  }
  // Shorter than one pixel: no taps, the input shows through unblurred.
  gl_FragColor = taps > 0 ? sum / weight : texture2D(input0, pos);
}
