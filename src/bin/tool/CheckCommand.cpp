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
#include "scene/NodeTypes.h"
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
    "source or a shader fails, else says in one line what it checked and how many warnings it\n"
    "printed. The build runs it over\n"
    "content/show.scene.\n",
    defineCheck, runCheck);

// False when a shader fails; true also when there is no GL context and --if-gl allows that.
// *programs: the programs and operator definitions linked, -1 when none were tried.
// *warnings: adds the missing uniforms reported.
bool checkShaders(int* programs, int* warnings) {
  *programs = -1;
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
    *warnings += messages.warnings();
    *programs = 0;
    SceneIterator nodes(gScene);
    while (ZNode* node = nodes.next()) *programs += node->typeId == kProgram || node->typeId == kEffectDefinition;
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

std::string count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

int runCheck() {
  const ContentSources& content = gOptions.content;
  if (!gOptions.content.compile()) return 1;
  int programs = -1, warnings = content.compileWarnings();
  const bool shaders = checkShaders(&programs, &warnings);
  warnings += content.checkInstruments();
  if (!shaders) return 1;
  // What was checked, since a clean check prints nothing else.
  std::string summary = "checked " + (content.sceneFile.empty() ? std::string("the built-in scene") : content.sceneFile) +
                        ": " + (programs < 0 ? "compiled, shaders not checked" : count(programs, "program", "programs") + " compiled and linked");
  if (!content.songFile.empty())
    summary += "; " + content.songFile + ": " + count(content.song().channelCount, "instrument", "instruments") +
               " played C-4 for a second";
  // A warning above may mean a black frame or a silent song: the line must not read as all clear.
  if (warnings > 0) summary += ", with " + count(warnings, "warning", "warnings") + " (above)";
  std::printf("%s\n", summary.c_str());
  return 0;
}

}  // namespace
