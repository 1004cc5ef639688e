#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "music/SongTestSupport.h"

namespace {

std::string scratchDir(const char* name) {
  std::string dir = std::string(SILLOW_BINARY_DIR "/music-cache-test/") + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

// One short position: about 10.4 seconds of (silent) soundtrack, cheap to render.
const std::string kShortSong = "tempo 138\nmaster-gain 0.717858\npositions 4\npatterns 1\nchannel 0\norder 0\nend\n";

TEST(MusicCache, ReadsFramesFromAnOddSizedFile) {
  std::string path = scratchDir("odd") + "/music.dat";
  const unsigned char bytes[10] = {1, 0, 2, 0, 3, 0, 0xFF, 0xFF, 9, 9};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), 10);
  auto fixture = unpackedSong(kShortSong);
  renderSongCached(fixture->song, path.c_str());
  ASSERT_EQ(fixture->song->frameCount, 2);
  EXPECT_EQ(fixture->song->samples[0], 1);
  EXPECT_EQ(fixture->song->samples[1], 2);
  EXPECT_EQ(fixture->song->samples[2], 3);
  EXPECT_EQ(fixture->song->samples[3], -1);
}

TEST(MusicCache, WritesTheRenderedSoundtrackAndReadsItBack) {
  std::string path = scratchDir("roundtrip") + "/music.dat";
  auto rendered = unpackedSong(kShortSong);
  renderSongCached(rendered->song, path.c_str());
  int frames = rendered->song->frameCount;
  EXPECT_EQ(frames, static_cast<int>(4 * 4793.47802734375 + 441000));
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
    EXPECT_EQ(fixture->song->frameCount, static_cast<int>(4 * 4793.47802734375 + 441000));
    EXPECT_NE(fixture->song->samples, nullptr);
    EXPECT_NE(warnings.find("cannot write the music cache"), std::string::npos) << warnings;
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
  }
}

}  // namespace
