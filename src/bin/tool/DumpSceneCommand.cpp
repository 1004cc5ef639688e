// sillow-tool dump-scene: the built-in scene arrays written back as scene text.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>

#include "OutputFile.h"
#include "ToolCommand.h"
#include "contentc/SceneCompiler.h"
#include "scene/PackedScene.h"

namespace {

std::string gOutPath;

void defineDumpScene(CLI::App& app) {
  app.add_option("--out", gOutPath, "write the text to FILE instead of standard output")->type_name("FILE");
}

int dumpBuiltinScene();

const ToolCommand command("dump-scene", "print the built-in scene as scene text", "[--out FILE]",
                          "Prints the compiled built-in scene arrays as scene text (shader texts inline),\n"
                          "to standard output or to FILE. Compiling the text gives the same arrays.\n",
                          defineDumpScene, dumpBuiltinScene);

int dumpBuiltinScene() {
  const std::string& outPath = gOutPath;
  std::string text = dumpScene(kBuiltinScene);
  if (outPath.empty()) {
    // Written by length, so the text goes out exactly as dumpScene made it, with no newline added.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  OutputFile file(outPath);
  if (!file.error().empty()) return failure(file.error());
  // The text goes to the path OutputFile hands out, and commit() follows only when all of it was
  // written.
  std::ofstream out(file.path(), std::ios::binary);
  out << text;
  // Closing flushes the buffer, so the test below catches a failed open, a failed write and an
  // error that shows only at the flush, such as a full disk.
  out.close();
  if (!out) return failure("cannot write " + outPath);
  std::string error;
  return file.commit(&error) ? 0 : failure(error);
}

}  // namespace
