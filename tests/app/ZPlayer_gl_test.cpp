/*
 * Drives the player through start-up, loading screen, show frames and seeks on a real GL context,
 * and checks what was drawn, the GL and matrix state, and the song cursor. The fixture supplies a
 * scene, a render context and a player that records its loading draws; a test then calls startUp,
 * sets captureTime and calls draw, mostly in capture mode so that time comes from the test and not
 * from the clock. Player, scene, song and render context are reached through globals, so the
 * tear-down has to release them before the next test. The simple tests use an empty scene and song
 * with shader calls that do nothing, while the seek and render tests compile fixture content and
 * use the real backend.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/FrameCapture.h"
#include "app/ShowClock.h"
#include "app/WindowShell.h"
#include "app/ZPlayer.h"
#include "base/RoundingMode.h"
#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"
#include "contentc/TextFile.h"
#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/ZRenderContext.h"
#include "music/PackedSong.h"
#include "music/Song.h"
#include "platform/GlEntryPoints.h"
#include "render/GlShaderBackend.h"
#include "render/ShaderBackend.h"
#include "scene/PackedScene.h"
#include "scene/ZNode.h"
#include "support/GlTestContext.h"
#include "support/StartUpRelease.h"
#include "synth/SignalBuffer.h"

namespace {

constexpr int kSize = 256;  // the test context's window

// Records what every loading-screen draw shows.
class RecordingPlayer : public ZPlayer {
 public:
  struct Draw {
    std::string message;
    float fade;
  };
  // Records before the base class draws, so an entry holds the message and fade the draw was
  // entered with. Show frames, where loading is false, leave no entry.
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

// Everything but the node counts is zero or null. The counts point at a static array, so the
// pointer stays valid after the function returns.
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
    // The context may still exist from earlier; it is created only when absent, whereas the scene
    // is made anew for each test.
    if (!gRenderContext) gRenderContext = new ZRenderContext();
    gPlayer = &player;
  }
  void TearDown() override {
    // Cleared first, because the player is a member of the fixture and dies with it while the
    // global would live on.
    gPlayer = nullptr;
    releaseStartUp();
  }

  // Lit pixels of the back buffer inside the rectangle given in 0..1 screen units.
  static int litPixels(float left, float bottom, float right, float top) {
    std::vector<unsigned char> rgb(kSize * kSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int lit = 0;
    // GL returns the bottom row first, so y counts upward like the screen units. Bounds are
    // truncated and the upper one is excluded: 0.3 to 0.8 covers columns 76 to 203. Only red is
    // tested, and it must exceed 64 to count as lit.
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

  // Successive draws with the same message collapse into one entry, so the list shows the order of
  // the messages and not how often each was drawn.
  std::vector<std::string> messages;
  for (const RecordingPlayer::Draw& d : player.draws)
    if (messages.empty() || messages.back() != d.message) messages.push_back(d.message);
  // Three entries are taken from each end, so six are needed for the two groups not to overlap.
  // Whatever comes between them is left unchecked.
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
  // Exact equality holds only if the player also divides in double and rounds to float once.
  EXPECT_EQ(player.musicLength, static_cast<float>(gSong->frameCount / 44100.0));
}

TEST_F(ZPlayerTest, CaptureStartUpMakesOneFadePassWithoutSound) {
  player.capture = true;
  player.startUp(emptyScene(), emptySong(), shaders);
  int done = 0;
  // The comparison adds 1 for each draw of the final message. A live start-up repeats that draw
  // for three seconds; a capture must do it once.
  for (const RecordingPlayer::Draw& d : player.draws) done += d.message == "done";
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(player.loading);
}

TEST_F(ZPlayerTest, LoadingScreenShowsPrecalcAboveTheMessageAndFadesToBlack) {
  player.capture = true;  // keeps the frame in the back buffer
  player.startUp(emptyScene(), emptySong(), shaders);
  // Start-up has ended loading, so it is switched on again to make draw() take the loading-screen
  // path.
  player.loading = true;
  player.message = "unpacking scene graph";

  player.fade = 1.0f;
  player.draw();
  EXPECT_GT(litPixels(0.3f, 0.5f, 0.8f, 0.7f), 50) << "\"precalc\" from (0.3, 0.5)";
  EXPECT_GT(litPixels(0.35f, 0.42f, 0.8f, 0.5f), 20) << "the message from (0.35, 0.42)";
  EXPECT_EQ(litPixels(0.0f, 0.0f, 1.0f, 0.38f), 0);  // below the descenders of the message
  EXPECT_EQ(litPixels(0.0f, 0.75f, 1.0f, 1.0f), 0);
  EXPECT_EQ(litPixels(0.0f, 0.0f, 0.29f, 1.0f), 0);

  // A fade below zero must still give plain black, since the live fade runs on to about -2.
  player.fade = -0.5f;
  player.draw();
  EXPECT_EQ(litPixels(0.0f, 0.0f, 1.0f, 1.0f), 0);
}

TEST_F(ZPlayerTest, ShowTimeStopsAtTheMusicLengthAndStaysThere) {
  player.capture = true;
  player.startUp(emptyScene(), emptySong(), shaders);
  // Set after startUp, which computes the length from the song and would overwrite it.
  player.musicLength = 2.0f;
  // Read after start-up so that only the four draws below are counted.
  const int framesBefore = gFrameCounter;

  struct Step {
    float time;
    float shown;
    bool stopped;
  };
  // A time equal to the length still plays. At 2.25 the time is past the end, so the show is held
  // at 2.0 and marked stopped, and 7.0 changes nothing more.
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

TEST_F(ZPlayerTest, MusicLengthIsTheFrameCountInSecondsWithItsFraction) {
  // One position of one row: 4793 + 441000 frames, not a whole number of seconds.
  const uint16_t rows[] = {1};
  PackedSong song = emptySong();
  song.positionCount = 1;
  song.rowsPerPosition = rows;
  player.capture = true;
  player.startUp(emptyScene(), song, shaders);
  // 441000 frames are ten seconds at 44100 Hz and the row adds 4793, which makes about 10.109 s. A
  // length cut to whole seconds would give 10 and fail.
  ASSERT_EQ(gSong->frameCount, 445793);
  EXPECT_FLOAT_EQ(player.musicLength, 445793 / 44100.0f);
}

// What the root node finds when the show frame calls it.
class ProbeRoot : public ZNode {
 public:
  ProbeRoot() : ZNode(0, 0, "") {}
  // Copies the state during the call, because the test examines it only after draw() has returned.
  void render() override {
    ++renders;
    frameNumber = gPlayer->frameNumber;
    frameCounter = gFrameCounter;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    lighting = glIsEnabled(GL_LIGHTING);
    texturing = glIsEnabled(GL_TEXTURE_2D);
    const ZRenderContext* rc = gRenderContext;
    rect[0] = rc->viewLeft;
    rect[1] = rc->viewTop;
    rect[2] = rc->viewBottom;
    rect[3] = rc->viewRight;
    mode = rc->matrixMode;
    for (int s = 0; s < 3; ++s) depth[s] = rc->depth[s];
    // Takes the entry at the current depth of each stack, which is the matrix in effect.
    for (int s = 0; s < 3; ++s) top[s] = rc->stacks[s][rc->depth[s]];
  }
  int renders = 0;
  int frameNumber = -1, frameCounter = -1;
  GLint viewport[4] = {}, scissor[4] = {};
  // These start as the opposite of what the test expects, so a value that was never recorded
  // cannot pass.
  GLboolean scissorTest = GL_FALSE, lighting = GL_TRUE, texturing = GL_TRUE;
  int32_t rect[4] = {};
  int mode = -1;
  int depth[3] = {-1, -1, -1};
  Matrix4 top[3];
};

TEST_F(ZPlayerTest, ShowFrameHandsTheRootAFreshStateWithTheDefaultPerspective) {
  player.capture = true;
  player.startUp(emptyScene(), emptySong(), shaders);
  ProbeRoot probe;
  player.root = &probe;

  // A frame of 200 x 100, entered with state that the previous frame could have left.
  resizeWindow(200, 100);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_SCISSOR_TEST);
  glViewport(5, 6, 7, 8);
  glScissor(1, 2, 3, 4);
  // Leaves the model stack one entry deep with a translation on it and the projection scaled by
  // three. The frame must therefore reset depths as well as matrices; multiplying the perspective
  // onto the old projection would show in the elements below.
  matrixSelect(kMatrixModel);
  matrixPush();
  matrixMultiply(matTranslation(1.0f, 2.0f, 3.0f));
  matrixSelect(kMatrixProjection);
  matrixMultiply(matScale(3.0f, 3.0f, 3.0f));

  const int before = gFrameCounter;
  player.captureTime = 0.0f;
  player.draw();
  ASSERT_EQ(probe.renders, 1);
  // The root sees the counter at the frame's own number; it is raised by one only after the root
  // has rendered.
  EXPECT_EQ(probe.frameNumber, before);
  EXPECT_EQ(probe.frameCounter, before);
  EXPECT_EQ(gFrameCounter, before + 1);

  EXPECT_EQ(std::vector<GLint>(probe.viewport, probe.viewport + 4), (std::vector<GLint>{0, 0, 200, 100}));
  EXPECT_EQ(std::vector<GLint>(probe.scissor, probe.scissor + 4), (std::vector<GLint>{0, 0, 200, 100}));
  EXPECT_TRUE(probe.scissorTest);
  EXPECT_FALSE(probe.lighting);
  EXPECT_FALSE(probe.texturing);
  EXPECT_EQ(std::vector<int32_t>(probe.rect, probe.rect + 4), (std::vector<int32_t>{0, 100, 0, 200}));  // left, top, bottom, right

  // Projection: 60° vertical field of view, aspect 200 / 100, near 1, far 200, on the base
  // entry; view and model at identity.
  EXPECT_EQ(probe.mode, kMatrixProjection);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(probe.depth[s], 0) << "stack " << s;
  const double f = 1.0 / std::tan(30.0 * M_PI / 180.0);
  // Column by column, as GL stores matrices. With f = 1.7321 the first element is 0.8660; the
  // depth terms are -(200 + 1) / (200 - 1) and -2 * 200 * 1 / (200 - 1).
  const double expected[16] = {f / 2.0, 0, 0, 0, 0, f, 0, 0, 0, 0, -201.0 / 199.0, -1, 0, 0, -400.0 / 199.0, 0};
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(probe.top[kMatrixProjection].m[i], expected[i], 1e-5) << "projection element " << i;
    EXPECT_EQ(probe.top[kMatrixView].m[i], i % 5 == 0 ? 1.0f : 0.0f) << "view element " << i;
    EXPECT_EQ(probe.top[kMatrixModel].m[i], i % 5 == 0 ? 1.0f : 0.0f) << "model element " << i;
  }

  // The frame ends on the whole window.
  GLint viewport[4], scissor[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 200, 100}));
  EXPECT_EQ(std::vector<GLint>(scissor, scissor + 4), (std::vector<GLint>{0, 0, 200, 100}));
  // The probe is local to this test while the player lives until the fixture is destroyed, so the
  // pointer must not outlast it.
  player.root = nullptr;
}

// The live cursor as the sync nodes read it.
struct CursorState {
  int position, row;
  float rowSamples, lastTime;
  std::vector<int32_t> channels;
  bool operator==(const CursorState&) const = default;
};

// Copies the channel cursors, so a saved state stays as it was while the song plays on. The
// defaulted comparison is exact, floats included.
CursorState cursorState() {
  return {gSong->currentPosition, gSong->currentRow, gSong->rowSamples, gSong->lastCursorTime,
          std::vector<int32_t>(gSong->channelCursor, gSong->channelCursor + gSong->channelCount)};
}

// A seek, back or forward, leaves the picture and the song cursor as a playback that
// started at that time has them. The fixture's disc follows channel 0's last note start
// (SyncEvent) and the start of position 1 (SyncReached); its notes lie 0.87 s apart.
TEST_F(ZPlayerTest, SeekShowsWhatAPlaybackStartedThereShows) {
  std::string sceneText, songText, error;
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/tool/pulse.scene", &sceneText));
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song", &songText));
  CompiledScene scene;
  ASSERT_TRUE(compileScene(sceneText, "pulse.scene", SILLOW_SOURCE_DIR "/content/shaders", scene, error)) << error;
  CompiledSong song;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong(songText, "two-channels.song", song, errors));
  GlShaderBackend backend;
  player.capture = true;

  // Relies on capture mode, which leaves the drawn frame in the back buffer for the read.
  auto frameAt = [&](float t) {
    player.captureTime = t;
    player.draw();
    std::vector<uint8_t> rgb;
    readBackFrame(kSize, kSize, &rgb);
    return rgb;
  };
  // Each target gets a start-up of its own, and its first show frame is at the target itself. That
  // picture and cursor are the reference for both seeks.
  for (float target : {0.95f, 2.3f}) {
    releaseStartUp();
    gScene = new ZScene();
    player.startUp(scene.packed(), song.packed(), backend);
    const std::vector<uint8_t> started = frameAt(target);
    const CursorState startedCursor = cursorState();

    // Played on to 3.4 s, then back; and from near the start, forward.
    for (int k = 1; k <= 30; ++k) frameAt(target + (3.4f - target) * static_cast<float>(k) / 30.0f);
    // Guards against an empty proof: if the picture at 3.4 s equalled the reference, a seek that
    // did nothing would pass the comparison below.
    ASSERT_NE(frameAt(3.4f), started);
    player.seek(target, true);
    EXPECT_FALSE(player.stopped);
    EXPECT_TRUE(frameAt(target) == started) << "back to " << target;
    EXPECT_EQ(cursorState(), startedCursor) << "back to " << target;

    player.seek(0.05f, true);
    // Plays from 0.07 to 0.25 s, short of both targets, so the next seek goes forward over notes
    // that were not played.
    for (int k = 1; k <= 10; ++k) frameAt(0.05f + 0.02f * static_cast<float>(k));
    player.seek(target, true);
    EXPECT_TRUE(frameAt(target) == started) << "forward to " << target;
    EXPECT_EQ(cursorState(), startedCursor) << "forward to " << target;
  }
}

// Records, at every shader it compiles, where the song's live cursor stands and what the
// loading screen shows.
class CursorRecordingBackend : public GlShaderBackend {
 public:
  explicit CursorRecordingBackend(const ZPlayer& player) : player_(player) {}
  void compileShader(ZShader* shader) override {
    // Taken before the shader is compiled, with the message copied as text because the player
    // changes it later. Reading channel 0 requires a song with at least one channel.
    seen.push_back({gSong->currentPosition, gSong->currentRow, gSong->rowSamples, gSong->channelCursor[0],
                    player_.message ? player_.message : ""});
    GlShaderBackend::compileShader(shader);
  }
  struct Seen {
    int position, row;
    float rowSamples;
    int channelCursor;
    std::string message;
  };
  std::vector<Seen> seen;

 private:
  const ZPlayer& player_;
};

// The scene is loaded and precalculated during the song render, on one render thread (between
// its blocks) and on two (while the threads work): it sees the song's cursor as rewound, the
// song keeps the bytes of a render alone, and the loading messages keep their order.
TEST_F(ZPlayerTest, SceneBuiltDuringTheSongSeesTheRewoundCursorAndLeavesTheSongAsRendered) {
  std::string sceneText, songText, error;
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/tool/pulse.scene", &sceneText));
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song", &songText));
  CompiledScene scene;
  ASSERT_TRUE(compileScene(sceneText, "pulse.scene", SILLOW_SOURCE_DIR "/content/shaders", scene, error)) << error;
  CompiledSong song;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong(songText, "two-channels.song", song, errors));
  player.capture = true;

  for (int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    // The seeds are restarted here and again before startUp, so both renders begin from the same
    // ones and their samples can be compared exactly.
    restartBufferSeeds();
    SongPtr alone(createSong(song.packed()));
    {
      ScopedRounding truncating(FE_TOWARDZERO);  // as the start-up renders
      unpackSong(alone.get());
      renderSong(alone.get(), threads);
      rewindSong(alone.get());
    }

    releaseStartUp();
    gScene = new ZScene();
    // The player is shared by both passes, so the draws of the first would otherwise mix with
    // those of the second.
    player.draws.clear();
    player.renderThreads = threads;
    CursorRecordingBackend backend(player);
    restartBufferSeeds();
    player.startUp(scene.packed(), song.packed(), backend);

    // Without a compiled shader the loop below would check nothing and pass.
    ASSERT_FALSE(backend.seen.empty());
    for (const CursorRecordingBackend::Seen& s : backend.seen) {
      // Searching backward from index 0 can match only at the start, so this is a prefix test; the
      // rest of the message may vary.
      EXPECT_EQ(s.message.rfind("rendering pattern", 0), 0u) << "built while the song renders: " << s.message;
      EXPECT_EQ(s.position, 0);
      EXPECT_EQ(s.row, 0);
      EXPECT_EQ(s.rowSamples, 0.0f);
      EXPECT_EQ(s.channelCursor, alone->channelCursor[0]);
    }
    // Must hold before the samples are compared, since the comparison reads as many from the lone
    // render as the player's song has. There are two samples per frame.
    ASSERT_EQ(gSong->frameCount, alone->frameCount);
    EXPECT_TRUE(std::equal(gSong->samples, gSong->samples + 2 * static_cast<size_t>(gSong->frameCount),
                           alone->samples))
        << "the same soundtrack";

    const CursorState rewound{alone->currentPosition, alone->currentRow, alone->rowSamples, alone->lastCursorTime,
                              std::vector<int32_t>(alone->channelCursor, alone->channelCursor + alone->channelCount)};
    EXPECT_EQ(cursorState(), rewound) << "rewound for the show";

    std::vector<std::string> messages;
    for (const RecordingPlayer::Draw& d : player.draws)
      if (messages.empty() || messages.back() != d.message) messages.push_back(d.message);
    // The fourth message from the end is indexed next, so there must be at least four.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[messages.size() - 4].rfind("rendering pattern", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(messages.end() - 3, messages.end()),
              (std::vector<std::string>{"unpacking scene graph", "generating models and textures", "done"}));
  }
}

TEST_F(ZPlayerTest, SeekWithoutPlayHoldsTheTimeAndClampsToTheMusic) {
  player.capture = true;
  player.startUp(emptyScene(), emptySong(), shaders);
  player.seek(4.5f, false);
  EXPECT_TRUE(player.stopped);
  // The capture time moves on to 7 s, but a seek without play holds the show at 4.5 s.
  player.captureTime = 7.0f;
  player.draw();
  EXPECT_EQ(player.showTime, 4.5f);
  // Requests outside the song land on its nearest end: 1e9 on the music length and -3 on zero.
  player.seek(1e9f, true);
  EXPECT_EQ(player.showTime, player.musicLength);
  player.seek(-3.0f, true);
  EXPECT_EQ(player.showTime, 0.0f);
}

}  // namespace
