#pragma once
// Level measures of 16-bit stereo audio at 44100 Hz: loudness after ITU-R BS.1770 (through
// libebur128), true and sample peaks, the correlation of left and right, clipping.

#include <cstdint>

struct StereoMeasures {
  double loudness = 0;         // integrated, LUFS; -infinity for silence
  double loudnessRange = 0;    // LU
  double truePeak[2] = {};     // dBTP per channel, 4x oversampled
  double samplePeak[2] = {};   // dBFS per channel
  double correlation = 0;      // of left and right, -1 to 1; 0 when either is silent
  int64_t clippedSamples = 0;  // samples at full scale, where the mix was cut off
};

// Measures `frames` interleaved stereo frames.
StereoMeasures measureStereo(const int16_t* samples, int64_t frames);

// The integrated loudness alone (LUFS; -infinity when silent or shorter than 400 ms).
double integratedLoudness(const int16_t* samples, int64_t frames);
