#include "platform/StaleTemporaries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The id of a process that has just ended.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(StaleTemporaries, RemovesOnlyThoseOfProcessesThatNoLongerRun) {
  const fs::path dir = fs::path(testing::TempDir()) / ("sillow-stale-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string dead = std::to_string(endedProcess());
  const std::string running = std::to_string(getppid());
  const struct {
    std::string name;
    bool kept;
  } files[] = {
      {".sillow-" + dead + "-song.wav", false},         // a writer killed with -9
      {".sillow-" + running + "-song.wav", true},       // a writer still at work
      {temporaryName(".sillow-", "-song.wav"), true},   // this process's own
      {".sillow-" + dead + "-other.wav", true},         // another file's temporary
      {".sillow-" + dead + "x-song.wav", true},         // not an id
      {".sillow--song.wav", true},
      {"song.wav", true},
  };
  for (const auto& f : files) std::ofstream(dir / f.name) << "x";
  removeStaleTemporaries(dir.string() + "/", ".sillow-", "-song.wav");
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir / f.name), f.kept) << f.name;
  fs::remove_all(dir);
}

}  // namespace
