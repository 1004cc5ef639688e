// sillow-tool dump-scene: the built-in scene arrays written back as scene text.

#include <cstdio>
#include <fstream>

#include "ToolCommand.h"
#include "contentc/SceneCompiler.h"
#include "scene/PackedScene.h"

namespace {

int dumpBuiltinScene(const std::vector<std::string>& args);

const ToolCommand command("dump-scene", "print the built-in scene as scene text",
                          "usage: sillow-tool dump-scene [--out FILE]\n"
                          "Prints the compiled built-in scene arrays as scene text (shader texts inline),\n"
                          "to standard output or to FILE. Compiling the text gives the same arrays.\n",
                          dumpBuiltinScene);

int dumpBuiltinScene(const std::vector<std::string>& args) {
  std::string outPath;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size())
      outPath = args[++i];
    else
      return usageError(command, "unexpected argument '" + args[i] + "'");
  }
  std::string text = dumpScene(kBuiltinScene);
  if (outPath.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::ofstream out(outPath, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "sillow-tool: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
