// sillow-tool dump-song: prints the built-in song's arrays back as song source.

#include <cstdio>

#include "ToolCommand.h"
#include "contentc/SongCompiler.h"

namespace {

int runDumpSong(const std::vector<std::string>& args);

const ToolCommand command("dump-song", "print the built-in song as song source",
                          "usage: sillow-tool dump-song\n"
                          "  Prints the compiled-in song arrays as song source on stdout;\n"
                          "  compiling the output gives the same arrays.\n",
                          runDumpSong);

int runDumpSong(const std::vector<std::string>& args) {
  if (!args.empty()) return usageError(command, "dump-song takes no arguments");
  std::fputs(dumpSong(kBuiltinSong).c_str(), stdout);
  return 0;
}

}  // namespace
