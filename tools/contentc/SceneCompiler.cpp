// Initial scene compiler: emits an empty scene of nine pages. Replaced by the real compiler.
#include "contentc/SceneCompiler.h"

#include <fstream>

int compileSceneFile(const std::string&, const std::string& output) {
  std::ofstream out(output);
  out << "#include \"scene/PackedScene.h\"\n"
         "static const int32_t pageNodeCounts[9] = {0};\n"
         "const PackedScene kBuiltinScene = {pageNodeCounts, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,\n"
         "  nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,\n"
         "  nullptr, 0, nullptr, 0};\n";
  return out ? 0 : 1;
}
