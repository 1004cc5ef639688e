// sillow-tool: exports, captures, previews, dumps and benchmarks over the engine.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommand.h"

namespace {

std::vector<const ToolCommand*>& registry() {
  static std::vector<const ToolCommand*> commands;
  return commands;
}

void printOverview(FILE* to) {
  std::fprintf(to, "usage: sillow-tool COMMAND [ARGS...]\n       sillow-tool COMMAND --help\n\ncommands:\n");
  for (const ToolCommand* c : registry()) std::fprintf(to, "  %-12s %s\n", c->name, c->summary);
}

}  // namespace

ToolCommand::ToolCommand(const char* n, const char* s, const char* u, Run r) : name(n), summary(s), usage(u), run(r) {
  registry().push_back(this);
}

const std::vector<const ToolCommand*>& toolCommands() { return registry(); }

int usageError(const ToolCommand& command, const std::string& message) {
  std::fprintf(stderr, "sillow-tool: %s\n%s", message.c_str(), command.usage);
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    printOverview(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const ToolCommand* c : registry()) {
    if (std::strcmp(c->name, argv[1]) != 0) continue;
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const std::string& a : args) {
      if (a == "--help" || a == "-h") {
        std::fputs(c->usage, stdout);
        return 0;
      }
    }
    return c->run(args);
  }
  std::fprintf(stderr, "sillow-tool: unknown command '%s'\n", argv[1]);
  printOverview(stderr);
  return 2;
}
