#include "app/ZPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShowClock.h"
#include "app/WindowShell.h"
#include "music/PackedSong.h"
#include "music/Song.h"
#include "render/GlEntryPoints.h"
#include "render/ZRenderContext.h"
#include "scene/PackedScene.h"
#include "scene/ShaderBackend.h"
#include "scene/ZNode.h"
#include "support/GlTestContext.h"

namespace {

constexpr int kSize = 256;  // the test context's window

// Records what every loading-screen draw shows.
class RecordingPlayer : public ZPlayer {
 public:
  struct Draw {
    std::string message;
    float fade;
  };
  void draw() override {
    if (loading) draws.push_back({message ? message : "", fade});
    ZPlayer::draw();
  }
  std::vector<Draw> draws;
};

class NoShaders : public ShaderBackend {
 public:
  void compileShader(ZShader*) override {}
  void linkProgramNode(ZProgramNode*) override {}
  void linkEffectDefinition(ZCreatePPEffect*, ZNode*) override {}
};

// A scene without nodes and a song without channels.
const int32_t kNoNodes[PackedScene::kPageCount] = {};

PackedScene emptyScene() {
  PackedScene scene = {};
  scene.pageNodeCounts = kNoNodes;
  return scene;
}

PackedSong emptySong() {
  PackedSong song = {};
  song.tempo = 138;
  return song;
}

class ZPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requireGl();
    resizeWindow(kSize, kSize);
    gScene = new ZScene();
    if (!gRenderContext) gRenderContext = new ZRenderContext();
    gPlayer = &player;
  }
  void TearDown() override { gPlayer = nullptr; }

  // Lit pixels of the back buffer inside the rectangle given in 0..1 screen units.
  static int litPixels(float left, float bottom, float right, float top) {
    std::vector<unsigned char> rgb(kSize * kSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int lit = 0;
    for (int y = static_cast<int>(bottom * kSize); y < static_cast<int>(top * kSize); ++y)
      for (int x = static_cast<int>(left * kSize); x < static_cast<int>(right * kSize); ++x)
        if (rgb[(y * kSize + x) * 3] > 64) ++lit;
    return lit;
  }

  RecordingPlayer player;
  NoShaders shaders;
};

TEST_F(ZPlayerTest, StartUpShowsItsMessagesInOrderAndFadesForThreeSeconds) {
  player.startUp(emptyScene(), emptySong(), shaders);

  std::vector<std::string> messages;
  for (const RecordingPlayer::Draw& d : player.draws)
    if (messages.empty() || messages.back() != d.message) messages.push_back(d.message);
  ASSERT_GE(messages.size(), 6u);
  const std::vector<std::string> first(messages.begin(), messages.begin() + 3);
  const std::vector<std::string> last(messages.end() - 3, messages.end());
  EXPECT_EQ(first, (std::vector<std::string>{"starting", "creating synth", "unpacking music data"}));
  EXPECT_EQ(last, (std::vector<std::string>{"unpacking scene graph", "generating models and textures", "done"}));

  // The fade starts white and ends after three seconds on the clock, far below black.
  size_t firstDone = 0;
  while (player.draws[firstDone].message != "done") ++firstDone;
  EXPECT_GT(player.draws[firstDone].fade, 0.9f);
  EXPECT_LT(player.draws.back().fade, -1.9f);

  // Playback has started with the clock at the show time 0.
  EXPECT_FALSE(player.loading);
  EXPECT_FALSE(player.stopped);
  EXPECT_EQ(player.showTime, 0.0f);
  EXPECT_LT(gShowClock.seconds(), 0.5f);
  EXPECT_EQ(player.musicLength, static_cast<float>(gSong->frameCount / 44100.0));
}

TEST_F(ZPlayerTest, CaptureStartUpMakesOneFadePassWithoutSound) {
  player.capture = true;
  player.startUp(emptyScene(), emptySong(), shaders);
  int done = 0;
  for (const RecordingPlayer::Draw& d : player.draws) done += d.message == "done";
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(player.loading);
}

TEST_F(ZPlayerTest, LoadingScreenShowsPrecalcAboveTheMessageAndFadesToBlack) {
  player.capture = true;  // keeps the frame in the back buffer
  player.startUp(emptyScene(), emptySong(), shaders);
  player.loading = true;
  player.message = "unpacking scene graph";

  player.fade = 1.0f;
  player.draw();
  EXPECT_GT(litPixels(0.3f, 0.5f, 0.8f, 0.7f), 50) << "\"precalc\" from (0.3, 0.5)";
  EXPECT_GT(litPixels(0.35f, 0.42f, 0.8f, 0.5f), 20) << "the message from (0.35, 0.42)";
  EXPECT_EQ(litPixels(0.0f, 0.0f, 1.0f, 0.38f), 0);  // below the descenders of the message
  EXPECT_EQ(litPixels(0.0f, 0.75f, 1.0f, 1.0f), 0);
  EXPECT_EQ(litPixels(0.0f, 0.0f, 0.29f, 1.0f), 0);

  player.fade = -0.5f;
  player.draw();
  EXPECT_EQ(litPixels(0.0f, 0.0f, 1.0f, 1.0f), 0);
}

TEST_F(ZPlayerTest, ShowTimeStopsAtTheMusicLengthAndStaysThere) {
  player.capture = true;
  player.startUp(emptyScene(), emptySong(), shaders);
  player.musicLength = 2.0f;
  const int framesBefore = gFrameCounter;

  struct Step {
    float time;
    float shown;
    bool stopped;
  };
  const Step steps[] = {{0.5f, 0.5f, false}, {2.0f, 2.0f, false}, {2.25f, 2.0f, true}, {7.0f, 2.0f, true}};
  for (const Step& s : steps) {
    player.captureTime = s.time;
    player.draw();
    EXPECT_EQ(player.showTime, s.shown) << "at " << s.time;
    EXPECT_EQ(player.stopped, s.stopped) << "at " << s.time;
  }
  // Each show frame numbers itself by the frames drawn before it.
  EXPECT_EQ(player.frameNumber, framesBefore + 3);
  EXPECT_EQ(gFrameCounter, framesBefore + 4);
}

}  // namespace
