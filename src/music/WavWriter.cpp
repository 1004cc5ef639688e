/*
 * Writes 16-bit stereo samples at 44100 Hz as a WAV file: a 44-byte header built byte by byte in
 * little-endian order, then the frames in one write. On failure error gets the path and the
 * system's reason; on success it is left as it was.
 */
#include "music/WavWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void put16(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* at, uint32_t v) {
  put16(at, v & 0xFFFF);
  put16(at + 2, v >> 16);
}

}  // namespace

bool writeWavFile(const std::string& path, const int16_t* samples, int32_t frameCount, std::string& error) {
  const uint32_t rate = 44100, channels = 2, bytesPerFrame = 4;
  uint32_t dataBytes = static_cast<uint32_t>(frameCount) * bytesPerFrame;
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  // The size counts what follows this field: the remaining 36 header bytes and the samples.
  put32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);  // PCM
  put16(header + 22, channels);
  put32(header + 24, rate);
  put32(header + 28, rate * bytesPerFrame);
  put16(header + 32, bytesPerFrame);
  put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, dataBytes);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  // Samples are stored little-endian, as in memory on the platforms we build for.
  if (ok && frameCount > 0) ok = std::fwrite(samples, bytesPerFrame, frameCount, file) == static_cast<size_t>(frameCount);
  // Saved here because fclose may change errno.
  int reason = errno;
  // Closing flushes buffered data, so a full disk may show up only now; an earlier failure keeps
  // its own reason.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) error = "cannot write " + path + ": " + std::strerror(reason);
  return ok;
}
