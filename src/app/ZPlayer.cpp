/*
 * Takes the show from packed content to drawn frames. startUp renders the song, and the render's
 * keep-alive hook builds the scene on this same thread in the meantime; if the hook never ran,
 * startUp builds it afterwards. While loading is set, draw shows the loading screen; later each
 * running frame reads its time, moves the song cursor there and renders the tree under root.
 * pendingScene_ tells whether the scene is still to be loaded, and seek keeps clock, song cursor
 * and sound at one time.
 */
#include "app/ZPlayer.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/ShowClock.h"
#include "app/SoundOutput.h"
#include "app/WindowShell.h"
#include "base/Noise.h"
#include "factories/SceneLoader.h"
#include "gpu/Matrix.h"
#include "gpu/MatrixStack.h"
#include "gpu/RenderState.h"
#include "gpu/ZRenderContext.h"
#include "music/Song.h"
#include "platform/Events.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"
#include "platform/StopSignals.h"
#include "platform/Timer.h"
#include "render/ZFont.h"
#include "render/ZText.h"
#include "scene/NodeTypes.h"
#include "scene/ZNode.h"

ZPlayer* gPlayer = nullptr;
int gFrameCounter = 0;

namespace {

constexpr int kLoadingFontFace = 8;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The mesh and text nodes.
bool isMeshNode(const ZNode& node) {
  // The full-screen quad is left out by name, so its precalculation time is counted with the
  // textures.
  return node.typeId >= kFirstMeshNode && node.typeId <= kLastMeshNode && node.typeId != kFullscreenQuad;
}

// The music renderer's progress messages go to the loading screen.
void showSongProgress(const char* text) { gPlayer->showMessage(text); }

void setScreenRectangle(int width, int height) {
  gRenderContext->viewLeft = 0;
  gRenderContext->viewTop = height;
  gRenderContext->viewBottom = 0;
  gRenderContext->viewRight = width;
}

void setWholeWindow(int width, int height) {
  glViewport(0, 0, width, height);
  glScissor(0, 0, width, height);
}

}  // namespace

ZPlayer::ZPlayer() { gSceneClock = &clock_; }

void ZPlayer::prepareLoadingFont() { ZFont::prepare(kLoadingFontFace, ZFont::kDefaultWeight, false); }

ZPlayer::~ZPlayer() {
  // The scene clock may belong to another player by now, so it is cleared only when it would
  // otherwise point into this dying object.
  if (gSceneClock == &clock_) gSceneClock = nullptr;
  delete font;
}

void ZPlayer::startUp(const PackedScene& scene, const PackedSong& packedSong, ShaderBackend& backend) {
  root = nullptr;
  showTime = 0.0f;
  frameNumber = 0;
  message = nullptr;
  loading = true;
  fade = 1.0f;
  stopped = false;
  delete font;  // a player started again draws with a fresh font
  font = new ZFont();
  font->face = kLoadingFontFace;
  font->create();
  showMessage("starting");

  // Set before the noise tables are built, because their float arithmetic follows the rounding
  // mode. startUp does not put the old mode back, so code that needs rounding to nearest must set
  // it for itself, as soundFrameAt does.
  std::fesetround(FE_TOWARDZERO);
  buildNoiseTables();
  gShowClock.reset(0.0f);
  showMessage("creating synth");

  if (!capture) gSoundOutput = new SoundOutput();
  gSong = createSong(packedSong);
  showMessage("unpacking music data");

  Clock::time_point stepStart = Clock::now();
  gSongProgress = &showSongProgress;
  // The blocks render on their own threads while this one waits with the loading screen up;
  // its first wait builds the scene meanwhile.
  pendingScene_ = &scene;
  pendingBackend_ = &backend;
  // The hook reads both pending pointers on its first call, so they must be set before it is
  // installed.
  gSongKeepAlive = &keepAliveBuildingScene;
  gSongStop = &platform::stopSignalled;
  unpackSong(gSong);
  if (gShell.cacheMusic)
    renderSongCached(gSong, "music.dat", renderThreads);
  else
    renderSong(gSong, renderThreads);
  gSongKeepAlive = nullptr;
  rewindSong(gSong);
  // After a stop signal the render may be incomplete, so its samples are not handed to the sound
  // output. This test also covers a scene build cut short inside the hook, whose result is ignored
  // there.
  if (platform::stopSignalled()) return;
  if (gSoundOutput) gSoundOutput->fill(static_cast<size_t>(gSong->frameCount), gSong->samples);

  showTime = 0.0f;
  stopped = true;
  musicLength = static_cast<float>(gSong->frameCount / 44100.0);
  if (startUpTimes) startUpTimes->song = secondsSince(stepStart);
  // A null pointer means the hook has already loaded and precalculated the scene. The two messages
  // below still appear, but their work is skipped.
  const bool built = pendingScene_ == nullptr;
  if (startUpTimes) startUpTimes->sceneDuringSong = built;
  showMessage("unpacking scene graph");
  if (!built) loadShowScene();
  showMessage("generating models and textures");
  if (!built && !precalcShowScene()) return;

  // The fade lasts three seconds from the end of the work, whatever the work took.
  gShowClock.reset(0.0f);
  do {
    message = "done";
    // fade falls by 1 per second: 1 at the start, 0 after one second, then negative until the loop
    // ends. GL clamps a negative colour to black, so the text is invisible for the last two
    // seconds.
    fade = 1.0f - gShowClock.seconds();
    draw();
    // Capture draws this screen once and does not wait out the three seconds.
    if (capture || platform::stopSignalled()) break;
    platform::sleepMilliseconds(1);
  } while (gShowClock.seconds() < 3.0f);
  if (platform::stopSignalled()) return;

  loading = false;
  // Comes last, so that neither the clock nor the sound runs during the slow work; it also clears
  // stopped, which was set after the song render.
  seek(startTime, true);
}

void ZPlayer::keepAliveBuildingScene() {
  platform::keepWindowResponsive();
  gPlayer->buildSceneDuringSong();
}

void ZPlayer::buildSceneDuringSong() {
  // loadShowScene clears the pointer, so the second and later waits of the render return here at
  // once.
  if (!pendingScene_) return;
  // The precalculation reads the song's live cursor as rewindSong leaves it; the render,
  // between its blocks here, gets its own back.
  Song& song = *gSong;
  const float rowSamples = song.rowSamples, lastCursorTime = song.lastCursorTime;
  const int32_t row = song.currentRow, position = song.currentPosition;
  const std::vector<int32_t> channelCursors(song.channelCursor, song.channelCursor + song.channelCount);
  // The precalculation needs the cursor at the song's start, while the interrupted render needs
  // its old values when this returns. Any further cursor field that rewindSong changes must be
  // saved above and restored below. The channel cursors are copied back by content, so the song
  // keeps its own array.
  rewindSong(&song);
  loadShowScene();
  precalcShowScene();
  song.rowSamples = rowSamples;
  song.lastCursorTime = lastCursorTime;
  song.currentRow = row;
  song.currentPosition = position;
  std::copy(channelCursors.begin(), channelCursors.end(), song.channelCursor);
}

void ZPlayer::loadShowScene() {
  const Clock::time_point start = Clock::now();
  root = loadScene(*pendingScene_, *pendingBackend_);
  pendingScene_ = nullptr;
  pendingBackend_ = nullptr;
  // The text nodes' outlines are made on worker threads while the precalculation draws the
  // textures before them.
  SceneIterator texts(gScene);
  while (ZNode* node = texts.next())
    if (auto* text = dynamic_cast<ZText*>(node)) text->prepareFont();
  resetRenderState();
  setScreenRectangle(gShell.windowWidth, gShell.windowHeight);
  if (startUpTimes) startUpTimes->sceneLoad = secondsSince(start);
}

bool ZPlayer::precalcShowScene() {
  SceneIterator nodes(gScene);
  while (ZNode* node = nodes.next()) {
    if (platform::stopSignalled()) return false;
    // Without timing there is no glFinish, so the CPU can go on to the next node while GL still
    // works on this one.
    if (!startUpTimes) {
      node->precalc();
      continue;
    }
    const Clock::time_point start = Clock::now();
    node->precalc();
    glFinish();
    (isMeshNode(*node) ? startUpTimes->meshes : startUpTimes->textures) += secondsSince(start);
  }
  return true;
}

void ZPlayer::seek(float t, bool play) {
  // The form of the test also sends NaN to 0. With 180 seconds of music, t = 200 becomes 180 and t
  // = -5 becomes 0.
  showTime = t > 0.0f ? std::min(t, musicLength) : 0.0f;
  seekSong(gSong, showTime);
  // Reset after seekSong, so the time spent moving the cursor does not count as show time.
  gShowClock.reset(showTime);
  stopped = !play;
  if (!gSoundOutput) return;
  if (play)
    gSoundOutput->playFrom(soundFrameAt(showTime));
  else
    gSoundOutput->stop();
}

void ZPlayer::showMessage(const char* text) {
  message = text;
  draw();
}

void ZPlayer::draw() {
  if (loading)
    drawLoadingScreen();
  else
    drawShowFrame();
}

void ZPlayer::drawText(const char* text) {
  // glCallLists adds each byte of the text to the list base to find a display list, so the glyphs
  // must be built first. The attribute push keeps the changed base from leaking into other
  // drawing.
  if (font) font->buildGlyphs(text);
  glPushAttrib(GL_LIST_BIT);
  glListBase(font ? font->listBase : 0);
  glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}

void ZPlayer::drawLoadingScreen() {
  resetRenderState();
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // The projection maps the window to a unit square, so positions are fractions of its size: the
  // title's 0.3, 0.5 is 30% from the left and halfway up, at any resolution.
  glOrtho(0.0, 1.0, 0.0, 1.0, -10.0, 10.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glColor4f(fade, fade, fade, 1.0f);

  glPushMatrix();
  glTranslatef(0.3f, 0.5f, 0.0f);
  glScalef(0.12f, 0.2f, 1.0f);
  glPushMatrix();
  drawText("precalc");
  glPopMatrix();
  glPopMatrix();

  // The title's matrix has been popped, so these offsets start from the identity again. The
  // message is drawn at half the title's scale, 0.06 against 0.12.
  glTranslatef(0.35f, 0.42f, 0.0f);
  glScalef(0.06f, 0.1f, 1.0f);
  glPushMatrix();
  if (message) drawText(message);
  glPopMatrix();

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  if (!capture) platform::swapBuffers();
  glFinish();
}

void ZPlayer::drawShowFrame() {
  // A stopped player skips this block and draws the same showTime again, so a repaint after a seek
  // without play or after the end shows a still frame.
  if (!stopped) {
    showTime = capture ? captureTime : gShowClock.seconds();
    advanceSongCursor(gSong, showTime);
    // The first frame past the end is pulled back to exactly musicLength. The song cursor has
    // already been advanced with the unclamped time.
    if (musicLength < showTime) {
      showTime = musicLength;
      stopped = true;
      if (gSoundOutput) gSoundOutput->stop();
    }
  }
  // Read before the increment at the end, so a frame's number is the count of show frames drawn
  // before it.
  frameNumber = gFrameCounter;

  const int width = gShell.windowWidth;
  const int height = gShell.windowHeight;
  resetRenderState();
  glDisable(GL_LIGHTING);
  setWholeWindow(width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (root) {
    setWholeWindow(width, height);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_SCISSOR_TEST);
    resetRenderState();
    setScreenRectangle(width, height);
    matrixSelect(kMatrixProjection);
    matrixMultiply(matPerspective(60.0f, static_cast<float>(width) / static_cast<float>(height), 1.0f, 200.0f));
    root->render();
  }

  // Rendering the tree may leave a smaller viewport or scissor rectangle, which would clip or
  // misplace the overlay.
  setWholeWindow(width, height);
  if (overlay) overlay();
  if (!capture) platform::swapBuffers();
  ++gFrameCounter;
}
