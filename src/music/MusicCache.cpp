// renderSongCached: the rendered soundtrack is kept in a headerless file of interleaved
// 16-bit little-endian stereo frames, read back on later runs instead of rendering.

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "music/Song.h"

namespace {

bool readCache(Song* song, const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  // Only a regular file holds a soundtrack: a directory of that name opens here but reads
  // nothing and reports a meaningless size. It counts as missing, so the render writes.
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return false;
  }
  long size = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  song->frameCount = static_cast<int32_t>(size > 0 ? size / 4 : 0);
  song->samples = new int16_t[2 * static_cast<size_t>(song->frameCount)]();
  size_t read = std::fread(song->samples, 4, static_cast<size_t>(song->frameCount), file);
  std::fclose(file);
  if (read != static_cast<size_t>(song->frameCount))
    std::fprintf(stderr, "sillow: music cache \"%s\" ended early; the rest is silence\n", path);
  return true;
}

void writeCache(const Song* song, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  bool ok = file != nullptr;
  if (ok) ok = std::fwrite(song->samples, 4, static_cast<size_t>(song->frameCount), file) ==
               static_cast<size_t>(song->frameCount);
  int error = errno;
  if (file && std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok)
    std::fprintf(stderr, "sillow: cannot write the music cache \"%s\" (%s); the soundtrack stays in memory\n", path,
                 std::strerror(error));
}

}  // namespace

void renderSongCached(Song* song, const char* path) {
  if (readCache(song, path)) return;
  renderSong(song);
  writeCache(song, path);
}
