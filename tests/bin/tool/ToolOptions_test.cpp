#include "tool/ToolOptions.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace {

// What the option parser itself makes of "--size TEXT": a size, or a refusal.
bool parseSizeOption(const std::string& text, int* width, int* height) {
  CLI::App app;
  addSizeOption(app, width, height, "frame size");
  try {
    std::vector<std::string> arguments = {text, "--size"};  // CLI11 takes them last first
    app.parse(arguments);
    return true;
  } catch (const CLI::ParseError&) {
    return false;
  }
}

TEST(ToolOptions, SizeOptionTakesDecimalSidesUpToTheBound) {
  const struct {
    const char* text;
    int width, height;
  } accepted[] = {{"1x1", 1, 1}, {"320x180", 320, 180}, {"8192x8192", 8192, 8192}, {"8192x1", 8192, 1}};
  for (const auto& c : accepted) {
    int width = 0, height = 0;
    EXPECT_TRUE(parseSizeOption(c.text, &width, &height)) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(height, c.height) << c.text;
  }
  const char* const refused[] = {
      "0x10", "10x0", "0x0",                      // empty frames
      "10x10abc", "10abcx10", "10x10 ", "10 x10",  // text after a number
      " 10x10", "+10x10", "-1x10", "1e3x10",       // not plain decimal digits
      "10.5x10", "10x", "x10", "10", "",           // not two sides
      "8193x10", "10x8193", "16384x16384",         // past the bound
      "99999999999x1", "nanx10", "10x10x10",
  };
  for (const char* text : refused) {
    int width = 7, height = 9;
    EXPECT_FALSE(parseSizeOption(text, &width, &height)) << "'" << text << "'";
    EXPECT_EQ(width, 7) << text;
    EXPECT_EQ(height, 9) << text;
  }
}

}  // namespace
