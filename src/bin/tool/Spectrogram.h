#pragma once
// A picture of a sound's spectrum over time: time runs left to right, frequency bottom to
// top on a logarithmic scale from 20 Hz to 20 kHz, the level in colour from -100 dBFS
// (black) through blue, magenta and orange to 0 dBFS (white).

#include <cstdint>
#include <vector>

constexpr double kSpectrogramLowHz = 20.0, kSpectrogramHighHz = 20000.0;

// The level in dBFS of every pixel, row 0 at the top (20 kHz): column x holds the mean power
// of the 4096-point Hann-windowed transforms (hop 1024) of the mono sum of `frames` stereo
// frames at 44100 Hz whose centres fall in its share of the time, row y the bin nearest its
// frequency (the loudest bin between its edges where they are wider than a bin, so that a
// tone reads its own level at every height).
std::vector<float> spectrogramLevels(const int16_t* samples, int64_t frames, int width, int height);

// The frequency at the centre of row y of a picture `height` rows high.
double spectrogramRowHz(int y, int height);

// Colours the levels into RGB rows.
std::vector<uint8_t> spectrogramColours(const std::vector<float>& levels);
