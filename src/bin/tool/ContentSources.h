#pragma once
// The scene and song a command works on: the built-in content, or source files given with
// --scene and --song, compiled in this process by the content compiler library.

#include <string>

#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"

namespace CLI {
class App;
}

// Compiles a scene file; shader files are looked up in the show's content/shaders folder,
// then beside the scene. False with "file:line: message" (or a read error) in *error.
bool compileSceneSource(const std::string& path, CompiledScene* scene, std::string* error);

// Compiles a song file. False with its "file:line: message" lines in *error.
bool compileSongSource(const std::string& path, CompiledSong* song, std::string* error);

class ContentSources {
 public:
  std::string sceneFile;  // empty: the built-in scene
  std::string songFile;   // empty: the built-in song

  // Declares --scene FILE.scene and/or --song FILE.song on the command.
  void addOptions(CLI::App& app, bool scene, bool song);

  // Compiles the files given; false after printing their errors to stderr.
  bool compile();

  // The packed content, valid while this object lives.
  PackedScene scene() const;
  PackedSong song() const;

 private:
  CompiledScene compiledScene_;
  CompiledSong compiledSong_;
};
