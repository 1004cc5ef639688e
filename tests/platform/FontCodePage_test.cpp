#include "platform/FontCodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(FontCodePage, MapsBytesAsWindows1252) {
  struct Case {
    unsigned char byte;
    char32_t expected;
  } cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F},  // ASCII unchanged
      {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160},  // euro, ellipsis, S caron
      {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122},  // quote, en dash, trade mark
      {0x9F, 0x0178},                                  // last of the special range
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},  // undefined bytes stay controls
      {0x90, 0x0090}, {0x9D, 0x009D},
      {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},  // Latin-1 half unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::windows1252ToUnicode(c.byte), c.expected) << "byte 0x" << std::hex << int(c.byte);
  }
}

}  // namespace
