// renderSongCached: the rendered soundtrack is kept in a headerless file of interleaved
// 16-bit little-endian stereo frames, read back on later runs instead of rendering.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "music/Song.h"
#include "music/SongSequencer.h"
#include "platform/StaleTemporaries.h"

namespace {

constexpr int kBytesPerFrame = 4;
const char* const kTemporarySuffix = ".tmp";

// The cache's temporaries lie beside it, named after their process: NAME.ID.tmp.
struct CacheTemporary {
  explicit CacheTemporary(const std::string& cache) {
    const size_t slash = cache.rfind('/');
    folder = slash == std::string::npos ? "" : cache.substr(0, slash + 1);
    prefix = cache.substr(folder.size()) + ".";
  }
  std::string folder, prefix;
};

// Reads the cache into the song. False when there is none to trust, so that the song is
// rendered and the cache written anew.
bool readCache(Song* song, const char* path) {
  // Only a regular file holds a soundtrack. A FIFO would block the open for ever and a
  // directory reads nothing, so anything else counts as missing; this is checked before
  // opening, and again on the open file in case the name changed in between.
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return false;
  }
  // Only a cache of the song's own length is its soundtrack: a shorter one (an empty or
  // broken file) would end the show at once, a longer one play on in silence.
  const off_t frames = info.st_size / kBytesPerFrame;
  const int32_t songFrames = songFrameCount(song);
  int16_t* samples = nullptr;
  if (info.st_size != static_cast<off_t>(songFrames) * kBytesPerFrame) {
    std::fprintf(stderr,
                 "sillow: music cache \"%s\" holds %lld bytes, not the song's %lld (%d frames); rendering it again\n",
                 path, static_cast<long long>(info.st_size), static_cast<long long>(songFrames) * kBytesPerFrame,
                 songFrames);
  } else {
    samples = static_cast<int16_t*>(std::malloc(2 * static_cast<size_t>(frames) * sizeof(int16_t)));
    if (!samples)
      std::fprintf(stderr, "sillow: no memory to load the music cache \"%s\"; rendering it again\n", path);
  }
  if (!samples) {
    std::fclose(file);
    return false;
  }
  const size_t count = static_cast<size_t>(frames);
  const size_t read = std::fread(samples, kBytesPerFrame, count, file);
  std::fclose(file);
  if (read != count) {
    std::memset(samples + 2 * read, 0, (count - read) * kBytesPerFrame);
    std::fprintf(stderr, "sillow: music cache \"%s\" ended early; the rest is silence\n", path);
  }
  song->frameCount = static_cast<int32_t>(frames);
  song->samples = samples;
  return true;
}

// Writes the cache to a temporary file beside it, then renames that over the cache, so a
// show stopped while writing never leaves a truncated cache that the next start would trust.
void writeCache(const Song* song, const char* path) {
  const CacheTemporary names(path);
  const std::string temporary = names.folder + temporaryName(names.prefix, kTemporarySuffix);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int error = errno;
  std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (fd >= 0 && !file) close(fd);
  bool ok = file != nullptr;
  if (ok) {
    // The temporary is private until it is complete; the cache gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    const size_t count = static_cast<size_t>(song->frameCount);
    ok = std::fwrite(song->samples, kBytesPerFrame, count, file) == count && std::fflush(file) == 0 &&
         fsync(fd) == 0;
    error = errno;
  }
  if (file && std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    if (fd >= 0) std::remove(temporary.c_str());
    std::fprintf(stderr, "sillow: cannot write the music cache \"%s\" (%s); the soundtrack stays in memory\n", path,
                 std::strerror(error));
  }
}

}  // namespace

void renderSongCached(Song* song, const char* path, int threads) {
  const CacheTemporary names(path);
  removeStaleTemporaries(names.folder, names.prefix, kTemporarySuffix);  // of shows killed while writing
  if (readCache(song, path)) return;
  renderSong(song, threads);
  if (gSongStop && gSongStop()) return;  // a render cut short is no soundtrack to keep
  writeCache(song, path);
}
