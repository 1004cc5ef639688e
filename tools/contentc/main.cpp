// sillow-contentc: compiles the show's readable content into the packed arrays.
//   sillow-contentc scene IN.scene OUT.cpp
//   sillow-contentc song IN.song OUT.cpp
// Errors are printed as "file:line: message"; nothing is written on error.

#include <cstdio>
#include <string>

#include "contentc/SceneCompiler.h"
#include "contentc/SongCompiler.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sillow-contentc scene|song INPUT OUTPUT.cpp\n");
    return 2;
  }
  std::string what = argv[1];
  if (what == "scene") return compileSceneFile(argv[2], argv[3]);
  if (what == "song") return compileSongFile(argv[2], argv[3]);
  std::fprintf(stderr, "sillow-contentc: unknown content kind '%s'\n", argv[1]);
  return 2;
}
