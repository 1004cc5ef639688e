/*
 * Checks that output goes to a temporary file which takes the place of the requested one only on
 * commit. The tests write to path(), then commit or let the object go, and look at the contents
 * and the number of entries in a folder of their own.
 */
#include "tool/OutputFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct OutputFileTest : testing::Test {
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / ("sillow-outputs-" + std::to_string(getpid()));
    // Leftovers of an earlier run with the same process id would upset the entry counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::string read(const fs::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
  // Counts every entry, so a temporary file left behind shows up whatever its name is.
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }

  fs::path dir;
};

TEST_F(OutputFileTest, ReplacesTheFileOnlyWhenCommitted) {
  const std::string old = write(dir / "song.wav", "old");
  {
    // The block ends without a commit, so the destructor has to remove the half-written temporary
    // and leave the old file alone.
    OutputFile failed(old);
    ASSERT_EQ(failed.error(), "");
    EXPECT_NE(failed.path(), old);
    // The same folder means the same file system, where a rename can replace the target without
    // copying.
    EXPECT_EQ(fs::path(failed.path()).parent_path(), dir);
    EXPECT_EQ(fs::path(failed.path()).extension(), ".wav");  // ffmpeg picks its format from it
    write(failed.path(), "half");
  }
  EXPECT_EQ(read(old), "old");
  EXPECT_EQ(entries(), 1u) << "the temporary stays behind";

  OutputFile done(old);
  write(done.path(), "new");
  std::string error;
  ASSERT_TRUE(done.commit(&error)) << error;
  EXPECT_EQ(read(old), "new");
  EXPECT_EQ(entries(), 1u);

  const std::string fresh = (dir / "fresh.png").string();
  OutputFile created(fresh);
  write(created.path(), "png");
  ASSERT_TRUE(created.commit(&error)) << error;
  EXPECT_EQ(read(fresh), "png");
}

TEST_F(OutputFileTest, SaysWhatStandsInTheWayBeforeAnythingIsWritten) {
  fs::create_directories(dir / "folder.png");
  const std::string folder = (dir / "folder.png").string();
  const std::string missing = (dir / "none" / "x.png").string();
  EXPECT_EQ(OutputFile(folder).error(), folder + " is a directory");
  EXPECT_EQ(OutputFile(missing).error(), "cannot write " + missing + ": No such file or directory");
  EXPECT_TRUE(fs::is_directory(folder));

  OutputFile out((dir / "x.wav").string());
  // A write error mentions the temporary path; named puts the requested name in its place, which
  // is the one the user knows.
  EXPECT_EQ(out.named("cannot write " + out.path() + ": No space left on device"),
            "cannot write " + (dir / "x.wav").string() + ": No space left on device");
}

TEST_F(OutputFileTest, WritesDevicesInPlaceAndFollowsLinks) {
  // A device is written directly, since replacing it would leave an ordinary file under its name.
  OutputFile device("/dev/null");
  EXPECT_EQ(device.error(), "");
  EXPECT_EQ(device.path(), "/dev/null");
  std::string error;
  EXPECT_TRUE(device.commit(&error));

  const std::string target = write(dir / "target.png", "old");
  fs::create_symlink(target, dir / "link.png");
  OutputFile linked((dir / "link.png").string());
  write(linked.path(), "new");
  ASSERT_TRUE(linked.commit(&error)) << error;
  // Commit must replace the file behind the link; putting the new file at the link's own path
  // would destroy the link and leave the target old.
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_EQ(read(target), "new");
}

}  // namespace
