#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "music/SongTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SANITIZED 1
#elif defined(__has_feature)
#define SANITIZED (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer))
#endif

namespace {

std::string scratchDir(const char* name) {
  std::string dir = std::string(SILLOW_BINARY_DIR "/music-cache-test/") + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

// One short position: about 10.4 seconds of (silent) soundtrack, cheap to render.
const std::string kShortSong = "tempo 138\nmaster-gain 0.717858\npositions 4\npatterns 1\nchannel 0\norder 0\nend\n";
const int kShortSongFrames = static_cast<int>(4 * 4793.47802734375 + 441000);

// A file of this size that takes no disk space.
bool sparseFile(const std::string& path, long long bytes) {
  std::ofstream{path};
  return truncate(path.c_str(), bytes) == 0;
}

long fileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long>(info.st_size) : -1;
}

// Runs the cached render in a child process, with `limit` applied first; the child exits 0
// when the song then holds the rendered soundtrack.
void renderInChild(const std::string& path, const std::function<void()>& limit) {
  EXPECT_EXIT(
      {
        alarm(20);  // a render that blocks fails instead of hanging the suite
        limit();
        auto fixture = unpackedSong(kShortSong);
        renderSongCached(fixture->song, path.c_str());
        std::exit(fixture->song->frameCount == kShortSongFrames && fixture->song->samples ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A cache is the song's soundtrack only at the song's length: an empty or broken file once
// ended the show at once in silence.
// A cache file of `bytes` (sparse) that is not the short song's soundtrack: the song renders
// again, says so once, and writes its own soundtrack over the file.
void expectRenderedAgain(const char* dir, long long bytes) {
  SCOPED_TRACE(bytes);
  std::string path = scratchDir(dir) + "/music.dat";
  ASSERT_TRUE(sparseFile(path, bytes));
  auto fixture = unpackedSong(kShortSong);
  testing::internal::CaptureStderr();
  renderSongCached(fixture->song, path.c_str());
  std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fixture->song->frameCount, kShortSongFrames);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
  EXPECT_NE(warnings.find("rendering it again"), std::string::npos) << warnings;
  EXPECT_EQ(fileSize(path), 4L * kShortSongFrames);
}

TEST(MusicCache, CacheOfAnotherLengthIsRenderedAgainWithOneWarning) {
  for (long long bytes : {0LL, 3LL, 10LL, 4LL * kShortSongFrames - 4, 4LL * kShortSongFrames + 2, 4LL * kShortSongFrames + 4})
    expectRenderedAgain("length", bytes);
}

// A show killed while it wrote the cache left its temporary (music.dat.ID.tmp); the next
// start removes it, also when it reads the cache instead of rendering.
TEST(MusicCache, StartRemovesTheTemporaryOfAWriterThatNoLongerRuns) {
  std::string dir = scratchDir("stale");
  std::string path = dir + "/music.dat";
  auto rendered = unpackedSong(kShortSong);
  renderSongCached(rendered->song, path.c_str());
  const pid_t writer = fork();
  if (writer == 0) _exit(0);
  waitpid(writer, nullptr, 0);
  const std::string stale = dir + "/music.dat." + std::to_string(writer) + ".tmp";
  const std::string running = dir + "/music.dat." + std::to_string(getppid()) + ".tmp";
  std::ofstream(stale) << "half a soundtrack";
  std::ofstream(running) << "being written";
  auto cached = unpackedSong(kShortSong);
  renderSongCached(cached->song, path.c_str());
  EXPECT_EQ(fileSize(stale), -1);
  EXPECT_NE(fileSize(running), -1);
  EXPECT_EQ(cached->song->frameCount, kShortSongFrames);
}

TEST(MusicCache, WritesTheRenderedSoundtrackAndReadsItBack) {
  std::string path = scratchDir("roundtrip") + "/music.dat";
  auto rendered = unpackedSong(kShortSong);
  renderSongCached(rendered->song, path.c_str());
  int frames = rendered->song->frameCount;
  EXPECT_EQ(frames, kShortSongFrames);
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<long>(file.tellg()), 4L * frames);

  auto cached = unpackedSong(kShortSong);
  renderSongCached(cached->song, path.c_str());
  ASSERT_EQ(cached->song->frameCount, frames);
  EXPECT_EQ(0, std::memcmp(cached->song->samples, rendered->song->samples, 4 * static_cast<size_t>(frames)));
}

TEST(MusicCache, UnwritableCacheWarnsOnceAndKeepsTheSoundtrack) {
  std::vector<std::string> paths;
  // A path below a regular file cannot be created, whoever runs the test.
  std::string blocker = scratchDir("unwritable") + "/not-a-directory";
  std::ofstream(blocker) << "x";
  paths.push_back(blocker + "/music.dat");
  // A directory in place of the file is no cache to read, and cannot be written over.
  std::string directory = scratchDir("directory") + "/music.dat";
  mkdir(directory.c_str(), 0755);
  paths.push_back(directory);
  // A read-only directory stops everyone but the superuser.
  if (geteuid() != 0) {
    std::string readOnly = scratchDir("read-only");
    chmod(readOnly.c_str(), 0555);
    paths.push_back(readOnly + "/music.dat");
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    auto fixture = unpackedSong(kShortSong);
    testing::internal::CaptureStderr();
    renderSongCached(fixture->song, path.c_str());
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fixture->song->frameCount, kShortSongFrames);
    EXPECT_NE(fixture->song->samples, nullptr);
    EXPECT_NE(warnings.find("cannot write the music cache"), std::string::npos) << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
  }
}

// A render cut short by a stop request (Ctrl+C while loading) is no soundtrack to keep.
TEST(MusicCache, RenderStoppedEarlyWritesNoCache) {
  std::string path = scratchDir("stopped") + "/music.dat";
  auto fixture = unpackedSong(kShortSong);
  gSongStop = [] { return true; };
  renderSongCached(fixture->song, path.c_str());
  gSongStop = nullptr;
  EXPECT_EQ(fileSize(path), -1);
}

TEST(MusicCache, FrameCountBeyondThe32BitCounterIsRenderedAgainWithOneWarning) {
  // Sparse files: 2^31 frames do not fit, and 2^32 + 2 frames would wrap to 2.
  for (long long bytes : {8LL << 30, (16LL << 30) + 8}) expectRenderedAgain("oversized", bytes);
}

TEST(MusicCacheDeathTest, CacheThatCannotBeAllocatedIsRenderedAgain) {
#if SANITIZED
  GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#endif
  // 2^31 - 1 frames (8 GiB of samples) in a process limited to 4 GiB of address space.
  std::string path = scratchDir("unallocatable") + "/music.dat";
  ASSERT_TRUE(sparseFile(path, (8LL << 30) - 4));
  renderInChild(path, [] {
    rlimit limit = {4LL << 30, 4LL << 30};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(fileSize(path), 4L * kShortSongFrames);
}

TEST(MusicCacheDeathTest, FifoCountsAsMissing) {
  std::string path = scratchDir("fifo") + "/music.dat";
  ASSERT_EQ(0, mkfifo(path.c_str(), 0644));
  renderInChild(path, [] {});
  EXPECT_EQ(fileSize(path), 4L * kShortSongFrames);
}

TEST(MusicCacheDeathTest, WriteStoppedHalfwayLeavesNoCacheToTrust) {
  // A file size limit stops the write after 1 MiB, as a show killed while writing would.
  std::string dir = scratchDir("halfway");
  std::string path = dir + "/music.dat";
  renderInChild(path, [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(fileSize(path), -1);
  std::string listing;
  if (std::FILE* ls = popen(("ls -A '" + dir + "'").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, ls)) listing += buffer;
    pclose(ls);
  }
  EXPECT_EQ(listing, "") << "left behind: " << listing;
}

}  // namespace
