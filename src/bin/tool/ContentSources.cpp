/*
 * Reads scene and song sources, compiles them and hands them out in packed form, with the built-in
 * content in place of a path left empty. The options fill the paths, compile() turns them into the
 * stored results, and the other methods read those results, so compile() must have succeeded
 * before they are used.
 */
#include "ContentSources.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#include "InputFiles.h"
#include "InstrumentPlay.h"
#include "contentc/TextFile.h"

namespace {

// Checks the path first for a precise message, then reads. *error is written only on failure.
bool readSource(const std::string& path, bool emptyIsValid, std::string* text, std::string* error) {
  std::string problem = inputFileProblem(path, emptyIsValid);
  if (problem.empty() && !readTextFile(path, text)) problem = "cannot read " + path;
  if (problem.empty()) return true;
  *error = "sillow-tool: " + problem;
  return false;
}

}  // namespace

// An empty scene file is accepted, an empty song file is not. The result is reset before
// compiling, so nothing of an earlier compile remains in it.
bool compileSceneSource(const std::string& path, CompiledScene* scene, std::string* error) {
  std::string text;
  if (!readSource(path, true, &text, error)) return false;
  *scene = CompiledScene();
  return compileScene(text, path, SILLOW_CONTENT_DIR "/shaders", *scene, *error);
}

bool compileSongSource(const std::string& path, CompiledSong* song, std::string* error) {
  std::string text;
  if (!readSource(path, false, &text, error)) return false;
  *song = CompiledSong();
  std::vector<std::string> errors;
  if (compileSong(text, path, *song, errors)) return true;
  // The song compiler can report several errors. They are joined with line breaks between them and
  // none at the end, since the caller prints one; clearing first drops any older text.
  error->clear();
  for (const std::string& e : errors) *error += (error->empty() ? "" : "\n") + e;
  return false;
}

// The parser keeps references to these fields, so this object must outlive the parsing.
void ContentSources::addOptions(CLI::App& app, bool scene, bool song) {
  if (scene) {
    app.add_option("--scene", sceneFile, "scene source to show instead of the built-in scene")->type_name("FILE");
    app.add_flag("--verbose", verbose, "name the file each shader text of the scene was read from");
  }
  if (song) app.add_option("--song", songFile, "song source to play instead of the built-in song")->type_name("FILE");
}

bool ContentSources::compile() {
  std::string error;
  // A failing scene ends the test before the song is compiled, so the errors of one source are
  // shown at a time. Warnings are printed only once both have succeeded.
  if ((!sceneFile.empty() && !compileSceneSource(sceneFile, &compiledScene_, &error)) ||
      (!songFile.empty() && !compileSongSource(songFile, &compiledSong_, &error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  for (const std::string& warning : compiledScene_.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  for (const std::string& warning : compiledSong_.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  // Shader texts written in the scene file itself are passed over; only those from other files are
  // named.
  if (verbose)
    for (size_t i = 0; i < compiledScene_.shaderOrigins.size(); ++i)
      if (compiledScene_.shaderOrigins[i].file != sceneFile)
        std::fprintf(stderr, "sillow-tool: shader text %zu read from %s\n", i, compiledScene_.shaderOrigins[i].file.c_str());
  return true;
}

int ContentSources::checkInstruments() const {
  if (songFile.empty()) return 0;
  const std::string warnings = songInstrumentWarnings(song(), songFile);
  std::fputs(warnings.c_str(), stderr);
  // Counts line ends, so each warning must be exactly one line with its line break.
  return static_cast<int>(std::count(warnings.begin(), warnings.end(), '\n'));
}

SceneMessages ContentSources::loadMessages() const {
  // The compiled scene goes in as a pointer into this object, or null for the built-in scene,
  // which has no source to point to.
  return SceneMessages(scene(), sceneFile.empty() ? nullptr : &compiledScene_, sceneFile,
                       [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });
}

PackedScene ContentSources::scene() const { return sceneFile.empty() ? kBuiltinScene : compiledScene_.packed(); }

PackedSong ContentSources::song() const { return songFile.empty() ? kBuiltinSong : compiledSong_.packed(); }
