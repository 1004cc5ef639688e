// sillow-tool dump-song: prints the built-in song's arrays back as song source.

#include <cstdio>

#include "ToolCommand.h"
#include "contentc/SongCompiler.h"

namespace {

int runDumpSong() {
  std::fputs(dumpSong(kBuiltinSong).c_str(), stdout);
  return 0;
}

const ToolCommand command("dump-song", "print the built-in song as song source", "",
                          "Prints the compiled-in song arrays as song source on stdout;\n"
                          "compiling the output gives the same arrays.\n",
                          nullptr, runDumpSong);

}  // namespace
