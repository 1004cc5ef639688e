#pragma once
// The scene and song a command works on: the built-in content, or source files given with
// --scene and --song, compiled in this process by the content compiler library.

#include <string>

#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"
#include "SceneMessages.h"

namespace CLI {
class App;
}

// Compiles a scene file; shader files are looked up beside the scene, then in the show's
// content/shaders folder. False with "file:line: message" (or a read error) in *error.
bool compileSceneSource(const std::string& path, CompiledScene* scene, std::string* error);

// Compiles a song file. False with its "file:line: message" lines in *error.
bool compileSongSource(const std::string& path, CompiledSong* song, std::string* error);

class ContentSources {
 public:
  std::string sceneFile;  // empty: the built-in scene
  std::string songFile;   // empty: the built-in song
  bool verbose = false;   // --verbose: name the file each shader text was read from

  // Declares --scene FILE.scene (with --verbose) and/or --song FILE.song on the command.
  void addOptions(CLI::App& app, bool scene, bool song);

  // Compiles the files given; false after printing their errors to stderr.
  bool compile();
  // With --song: plays each of its instruments and prints what never ends or clips to stderr
  // (songInstrumentWarnings); the built-in song is not checked. Returns the warnings printed.
  int checkInstruments() const;
  // The warnings the compilers printed in compile().
  int compileWarnings() const { return static_cast<int>(compiledScene_.warnings.size() + compiledSong_.warnings.size()); }

  // The packed content, valid while this object lives.
  PackedScene scene() const;
  // The load messages of scene(): shader errors at their files and lines, missing uniforms
  // by program, each as one message to stderr.
  SceneMessages loadMessages() const;
  // Where each shader text of a --scene file came from; empty for the built-in scene.
  const std::vector<ShaderOrigin>& shaderOrigins() const { return compiledScene_.shaderOrigins; }
  PackedSong song() const;

 private:
  CompiledScene compiledScene_;
  CompiledSong compiledSong_;
};
