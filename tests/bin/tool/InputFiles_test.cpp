/*
 * Checks the messages that explain why an input file cannot be used, with an empty string meaning
 * that it can. Files of each kind are written to a temporary folder and passed to the general
 * check and to the stricter PNG check.
 */
#include "tool/InputFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/PngFile.h"

namespace {

TEST(InputFiles, SayWhatMakesAFileUnusable) {
  // The process id keeps test runs in parallel out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("sillow-inputs-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "folder.png");
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream((dir / name).string(), std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::string empty = write("empty.png", "");
  const std::string text = write("text.png", "tempo 138\n");
  // Seven of the eight signature bytes, so a check that compares only what it could read would
  // wrongly accept it.
  const std::string shortSignature = write("short.png", "\x89PNG\r\n\x1a");
  const std::string png = (dir / "real.png").string();
  const uint8_t rgb[3] = {1, 2, 3};
  std::string error;
  ASSERT_TRUE(platform::writePngRgb(png, 1, 1, rgb, &error)) << error;
  const std::string folder = (dir / "folder.png").string();
  const std::string missing = (dir / "missing.png").string();

  EXPECT_EQ(inputFileProblem(missing), "cannot read " + missing + ": No such file or directory");
  EXPECT_EQ(inputFileProblem(folder), folder + " is a directory");
  // The second argument lets an empty file pass but not a directory.
  EXPECT_EQ(inputFileProblem(folder, true), folder + " is a directory");
  EXPECT_EQ(inputFileProblem(empty), empty + " is empty");
  EXPECT_EQ(inputFileProblem(empty, true), "");
  EXPECT_EQ(inputFileProblem(text), "");

  EXPECT_EQ(pngFileProblem(folder), folder + " is a directory");
  EXPECT_EQ(pngFileProblem(empty), empty + " is empty");
  EXPECT_EQ(pngFileProblem(text), text + " is not a PNG file");
  EXPECT_EQ(pngFileProblem(shortSignature), shortSignature + " is not a PNG file");
  EXPECT_EQ(pngFileProblem(png), "");
  if (getuid() != 0) {  // root reads whatever the mode says
    chmod(png.c_str(), 0);
    EXPECT_EQ(pngFileProblem(png), "cannot read " + png + ": Permission denied");
  }
  // Deleting needs write permission on the folder, not on the file, so mode 0 does not hinder it.
  std::filesystem::remove_all(dir);
}

}  // namespace
