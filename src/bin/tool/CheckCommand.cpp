// sillow-tool check: the content's problems without rendering it: the scene compiled, its
// shaders compiled and linked in an offscreen context, and each instrument playing a note.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ContentSources.h"
#include "InstrumentPlay.h"
#include "ToolCommand.h"
#include "factories/SceneLoader.h"
#include "gpu/ZRenderContext.h"
#include "music/Song.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"
#include "render/GlShaderBackend.h"
#include "scene/ZNode.h"

namespace {

struct CheckOptions {
  ContentSources content;
  bool ifGl = false;
} gOptions;

void defineCheck(CLI::App& app) {
  gOptions.content.addOptions(app, true, true);
  app.add_flag("--if-gl", gOptions.ifGl, "without an offscreen GL context, skip the shaders instead of failing");
}

int runCheck();

const ToolCommand command(
    "check", "check the scene's shaders and the song's instruments without rendering",
    "[--scene FILE] [--song FILE] [--if-gl]",
    "Compiles the sources (their warnings on stderr), then compiles and links every program of\n"
    "the scene in an offscreen GL context: an error is shown at its .glsl file and line, and a\n"
    "uniform a program lacks once per name. With --song, each channel's instrument plays C-4\n"
    "for a second: a voice that never ends or a clipped frame is a warning. Exits with 1 when a\n"
    "source or a shader fails. The build runs it over content/show.scene.\n",
    defineCheck, runCheck);

// False when a shader fails; true also when there is no GL context and --if-gl allows that.
bool checkShaders() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (!platform::createOffscreenContext(16, 16, &error)) {
    std::fprintf(stderr, "sillow-tool: no offscreen GL context (%s): shaders not checked\n", error.c_str());
    return gOptions.ifGl;
  }
  loadGlEntryPoints();
  bool good = missingGlEntryPoint().empty();
  if (good) {
    SceneMessages messages = gOptions.content.loadMessages();
    gScene = new ZScene();
    gRenderContext = new ZRenderContext();
    GlShaderBackend backend(&messages);
    loadScene(gOptions.content.scene(), backend);
    good = !messages.failed();
    destroyScene(gScene);
    gScene = nullptr;
    delete gRenderContext;
    gRenderContext = nullptr;
  } else {
    std::fprintf(stderr, "sillow-tool: the GL driver lacks %s: shaders not checked\n", missingGlEntryPoint().c_str());
    good = gOptions.ifGl;
  }
  platform::destroyOffscreenContext();
  return good;
}

void checkInstruments() {
  const PackedSong song = gOptions.content.song();
  const std::vector<NoteEvent> note = {{0, true, 60, 100}, {kSongSampleRate, false, 60, 0}};
  const std::string file = gOptions.content.songFile.empty() ? "the built-in song" : gOptions.content.songFile;
  for (int c = 0; c < song.channelCount; ++c) {
    const InstrumentPlay play = playInstrument(song, c, note, 2.0);
    std::fputs(instrumentWarnings(play, file + ": channel " + std::to_string(c) + ": warning: ").c_str(), stderr);
  }
}

int runCheck() {
  if (!gOptions.content.compile()) return 1;
  const bool shaders = checkShaders();
  if (!gOptions.content.songFile.empty()) checkInstruments();
  return shaders ? 0 : 1;
}

}  // namespace
