#pragma once
// What `sillow-tool preview` plays, kept in step with its source files under --watch: a
// saved scene or shader is compiled and swapped in between two frames; a saved song is
// compiled, rendered by a `sillow-tool audio` child process and swapped in when that ends.
// A compile error leaves the last good content playing.

#include <memory>
#include <string>
#include <vector>

#include "ProgramPipe.h"
#include "SceneMessages.h"
#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"

class FileStamps;

class PreviewContent {
 public:
  // Empty names play the built-in scene or song.
  PreviewContent(std::string sceneFile, std::string songFile);
  ~PreviewContent();

  // Compiles the sources for the start-up; false with the errors in *error.
  bool compile(std::string* error);
  PackedScene scene() const;
  PackedSong song() const;
  // The messages of loading scene(), to stderr.
  SceneMessages loadMessages() const;

  // Starts watching the source files (after the player's start-up).
  void watch();
  // Looks for saved changes and finished song renders and swaps in what is ready; call
  // between frames with the GL context current. Returns what happened ("scene reloaded",
  // "song rendering", ...; "" for nothing), with error() telling a failure's reason.
  std::string update();

  // The scene's or else the song's last compile or render error, "" while both are good.
  const std::string& error() const { return sceneError_.empty() ? songError_ : sceneError_; }
  // The --song file, "" for the built-in song.
  const std::string& songFile() const { return songFile_; }
  // A song is being rendered in the background.
  bool rendering() const { return renderer_ != nullptr; }

 private:
  void watchScene();
  bool reloadScene();
  bool startSongRender();
  bool finishSongRender(int exitCode);

  std::string sceneFile_, songFile_;
  std::unique_ptr<CompiledScene> scene_;
  std::unique_ptr<CompiledSong> song_, renderingSong_;
  std::unique_ptr<FileStamps> sceneStamps_, songStamps_;
  std::unique_ptr<ProgramPipe> renderer_;
  std::string renderPath_;
  std::string sceneError_, songError_;
};
