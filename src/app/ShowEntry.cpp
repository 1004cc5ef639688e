#include "app/ShowEntry.h"

#include <string>

#include "app/CommandLine.h"
#include "app/WindowShell.h"
#include "app/ZPlayer.h"
#include "factories/SceneLoader.h"
#include "gpu/Programs.h"
#include "gpu/ZRenderContext.h"
#include "platform/GlEntryPoints.h"
#include "platform/MessageBox.h"
#include "platform/StopSignals.h"
#include "render/GlShaderBackend.h"
#include "scene/ZNode.h"

namespace {

// Loader and shader messages appear as boxes without owner or caption.
void showPlainMessage(const char* text) { platform::messageBox(text, "", platform::MessageIcon::None); }

}  // namespace

int runShow(const std::string& commandLine, const PackedScene& scene, const PackedSong& song) {
  if (platform::askYesNo("Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                         platform::MessageIcon::Question) == platform::Answer::No)
    gShell.fullscreen = false;
  // Only after the question: SDL shows a box on X11 from a forked child, which deadlocks on
  // any lock (the allocator's, the locale's) a worker thread held at the fork.
  ZPlayer::prepareLoadingFont();
  ZRenderContext::prepareNoiseTextures();
  if (!createShowWindow()) return 0;

  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();

  loadGlEntryPoints();
  const std::string missing = missingGlEntryPoint();
  if (!missing.empty()) {
    const std::string text = "The OpenGL driver does not offer " + missing + ".";
    shutdownShowWindow();
    platform::messageBox(text.c_str(), "ERROR", platform::MessageIcon::Stop);
    return 1;
  }

  gShell.cacheMusic = isCacheMusicCommand(commandLine);
  gScene = new ZScene();
  gRenderContext = new ZRenderContext();
  gSceneMessage = &showPlainMessage;
  gShaderLogMessage = &showPlainMessage;

  GlShaderBackend backend;
  gPlayer = new ZPlayer();
  platform::catchStopSignals();
  gPlayer->startUp(scene, song, backend);

  const int code = gPlayer->loading ? 0 : runMessageLoop();
  shutdownShowWindow();
  return code;
}
