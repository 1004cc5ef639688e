/*
 * Checks how a child program is found, fed through its standard input and waited for or killed,
 * using small shell commands as the children.
 */
#include "tool/ProgramPipe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(FindProgram, LooksAlongPath) {
  EXPECT_FALSE(findProgram("sh").empty());
  EXPECT_EQ(findProgram("sillow-no-such-program"), "");
  // PATH is put back at the end because the other tests look up sh through it.
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  EXPECT_EQ(findProgram("sh"), "");
  setenv("PATH", saved.c_str(), 1);
}

TEST(ProgramPipe, FeedsTheProgramAndGivesItsExitCode) {
  ProgramPipe pipe;
  std::string error;
  // cat reads until end of input, so finish has to close the pipe before it waits. The exit code
  // is 3 only if the text arrived whole.
  ASSERT_TRUE(pipe.start(findProgram("sh"), {"sh", "-c", "test \"$(cat)\" = fed && exit 3"}, &error)) << error;
  EXPECT_TRUE(pipe.write("fed", 3));
  EXPECT_EQ(pipe.finish(), 3);
}

// A program that stops reading (ffmpeg failing) makes writing fail instead of ending the tool.
TEST(ProgramPipe, WritingToAProgramThatHasEndedFails) {
  ProgramPipe pipe;
  std::string error;
  ASSERT_TRUE(pipe.start(findProgram("sh"), {"sh", "-c", "exit 0"}, &error)) << error;
  const std::vector<char> frame(1 << 20, 'x');
  bool written = true;
  // The first writes may still succeed while the child is ending or the pipe has room, so up to 64
  // MiB is offered until one fails.
  for (int i = 0; i < 64 && written; ++i) written = pipe.write(frame.data(), frame.size());
  EXPECT_FALSE(written);
  EXPECT_EQ(pipe.finish(), 0);
}

TEST(ProgramPipe, ExitedDoesNotWaitAndKillEnds) {
  ProgramPipe pipe;
  std::string error;
  ASSERT_TRUE(pipe.start(findProgram("sh"), {"sh", "-c", "read line; exit 4"}, &error)) << error;
  int code = -2;
  // The shell is still waiting for a line, so exited must return at once with false.
  EXPECT_FALSE(pipe.exited(&code));
  EXPECT_TRUE(pipe.write("\n", 1));
  bool ended = false;
  // Polls for at least 5 s, 500 times 10 ms, before giving up.
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = pipe.exited(&code);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 4);

  ProgramPipe sleeper;
  // exec replaces the shell with sleep, so the kill hits the sleeping process itself and not just
  // its parent.
  ASSERT_TRUE(sleeper.start(findProgram("sh"), {"sh", "-c", "exec sleep 60"}, &error)) << error;
  const auto start = std::chrono::steady_clock::now();
  sleeper.kill();
  // Well below the 60 s of the sleep, so kill cannot have waited for its natural end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(sleeper.exited(&code));

  EXPECT_FALSE(ProgramPipe().start("/nonexistent/program", {"program"}, &error));
  EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
}

}  // namespace
