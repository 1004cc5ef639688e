// Initial song compiler: emits an empty song. Replaced by the real compiler.
#include "contentc/SongCompiler.h"

#include <fstream>

int compileSongFile(const std::string&, const std::string& output) {
  std::ofstream out(output);
  out << "#include \"music/PackedSong.h\"\n"
         "const PackedSong kBuiltinSong = {138, 0, 4, 0, 0, 0.717858f, nullptr, 0, nullptr, 0, nullptr, 0,\n"
         "  nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr};\n";
  return out ? 0 : 1;
}
