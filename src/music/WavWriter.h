#pragma once
// RIFF WAVE files of 16-bit stereo frames at 44100 Hz.

#include <cstdint>
#include <string>

// Writes frameCount interleaved stereo frames; false with a reason in error on failure.
bool writeWavFile(const std::string& path, const int16_t* samples, int32_t frameCount, std::string& error);
