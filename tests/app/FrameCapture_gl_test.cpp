#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/FrameCapture.h"
#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"
#include "contentc/TextFile.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"
#include "support/StartUpRelease.h"

namespace {

TEST(ReadBackFrame, GivesRgbRowsTopRowFirst) {
  requireGl();
  // A row is 7 * 3 = 21 bytes, which OpenGL's default pack alignment of 4 would pad to 24.
  constexpr int kWidth = 7, kHeight = 4;  // odd row length: no padding between rows
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_SCISSOR_TEST);
  // OpenGL counts rows from the bottom, so the top row is y = 3.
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
  // The neighbour of the green corner is still blue, so the corner is exactly one pixel wide.
  EXPECT_EQ(pixel(kWidth - 2, kHeight - 1), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(pixel(kWidth - 1, kHeight - 1), (std::vector<int>{0, 255, 0}));
}

// The bare frame shows its whole texture, texel for pixel, upright: the pixel in row y from
// the top and column x holds the gradient's texel (x, height - 1 - y).
TEST(BareFrame, ShowsItsTextureOverTheWholeFrame) {
  constexpr int kWidth = 300, kHeight = 260;  // past 255, where the gradient wraps
  const std::string dir = SILLOW_TEST_DATA_DIR "/scenes/meshes";
  std::string sceneText, songText, error;
  ASSERT_TRUE(readTextFile(dir + "/plane.scene", &sceneText));
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song", &songText));
  CompiledScene scene;
  ASSERT_TRUE(compileScene(sceneText, dir + "/plane.scene", dir, scene, error)) << error;
  CompiledSong song;
  std::vector<std::string> songErrors;
  ASSERT_TRUE(compileSong(songText, "two-channels.song", song, songErrors));
  FrameCapture capture;
  ASSERT_TRUE(capture.start(kWidth, kHeight, scene.packed(), song.packed(), &error)) << error;
  std::vector<uint8_t> rgb;
  capture.renderFrame(0.0f, &rgb);  // the show's state first, as in bench-frames
  capture.drawBareFrame();
  readBackFrame(kWidth, kHeight, &rgb);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &rgb[(y * kWidth + x) * 3];
      const int row = kHeight - 1 - y;
      if (p[0] != (x & 255) || p[1] != (row & 255) || p[2] != ((x + row) & 255)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(bareFrameMilliseconds(capture, 3), 0.0);
  releaseStartUp();
}

}  // namespace
