#include "tool/FileStamps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

class FileStampsTest : public ::testing::Test {
 protected:
  void SetUp() override { path = testing::TempDir() + "sillow-stamps-" + std::to_string(getpid()) + ".txt"; }
  void TearDown() override { std::remove(path.c_str()); }
  void save(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string path;
};

// A saved change is reported once, at the first look after one that saw the same files:
// a file halfway through being written is not compiled.
TEST_F(FileStampsTest, ReportsASavedChangeOnceItHasSettled) {
  save("one");
  FileStamps stamps({path});
  EXPECT_FALSE(stamps.changed());
  save("three");
  EXPECT_FALSE(stamps.changed()) << "reported before it settled";
  EXPECT_TRUE(stamps.changed());
  EXPECT_FALSE(stamps.changed()) << "reported twice";

  save("a longer text");
  EXPECT_FALSE(stamps.changed());
  save("a longer text, still being written");
  EXPECT_FALSE(stamps.changed()) << "reported while still changing";
  EXPECT_TRUE(stamps.changed());
}

TEST_F(FileStampsTest, AFileThatAppearsOrGoesIsAChange) {
  FileStamps stamps({path});
  save("new");
  EXPECT_FALSE(stamps.changed());
  EXPECT_TRUE(stamps.changed());
  std::remove(path.c_str());
  EXPECT_FALSE(stamps.changed());
  EXPECT_TRUE(stamps.changed());
  EXPECT_FALSE(stamps.changed());
}

}  // namespace
