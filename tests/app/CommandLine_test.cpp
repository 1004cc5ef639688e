/*
 * Checks how program arguments become one command line text, and which text switches on the music
 * cache. Both tests go through a helper that builds an argv as main would receive it.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the arguments by value because argv needs pointers to writable characters; the copies
// outlive the call that reads them.
std::string textOf(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "sillow";
  argv.push_back(program.data());
  for (std::string& a : args) argv.push_back(a.data());
  return commandLineText(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, OnlyTheExactTextSetsTheCacheFlag) {
  struct Case {
    std::vector<std::string> args;
    bool cache;
  };
  const Case cases[] = {
      {{"--cachemusic"}, true},
      {{"--cachemusic "}, false},          // trailing space inside the argument
      {{"--cachemusic", ""}, false},       // an empty further argument leaves a trailing space
      {{"--CACHEMUSIC"}, false},
      {{"--cachemusic", "--fast"}, false},
      {{"-cachemusic"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    // Joining comes first, so these cases cover the joining and the comparison together.
    const std::string text = textOf(c.args);
    EXPECT_EQ(isCacheMusicCommand(text), c.cache) << "command line '" << text << "'";
  }
}

TEST(CommandLine, ArgumentsAreJoinedBySingleSpacesWithoutTheProgramName) {
  EXPECT_EQ(textOf({}), "");
  EXPECT_EQ(textOf({"a"}), "a");
  EXPECT_EQ(textOf({"a", "b c", "d"}), "a b c d");
}

}  // namespace
