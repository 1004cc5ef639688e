#include <gtest/gtest.h>
#include <vector>

#include "app/FrameCapture.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"

namespace {

TEST(ReadBackFrame, GivesRgbRowsTopRowFirst) {
  requireGl();
  constexpr int kWidth = 7, kHeight = 4;  // odd row length: no padding between rows
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, kHeight - 1, kWidth, 1);  // top row red
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, 0, kWidth, kHeight - 1);  // the rest blue, with green in the bottom-right corner
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(kWidth - 1, 0, 1, 1);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  std::vector<uint8_t> rgb;
  readBackFrame(kWidth, kHeight, &rgb);
  ASSERT_EQ(rgb.size(), static_cast<size_t>(kWidth * kHeight * 3));
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &rgb[(y * kWidth + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(kWidth - 1, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(pixel(0, 1), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel(kWidth - 2, kHeight - 1), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), (std::vector<int>{0, 255, 0}));
}

}  // namespace
