// sillow-tool: exports, captures, previews, dumps and benchmarks over the engine.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "contentc/Suggestions.h"

namespace {

// A function-local static is created on first use, so commands constructed during static
// initialisation in other files can register whatever order those files are initialised in. The
// list holds plain pointers in registration order, which is the order of the printed overview and
// of the lookup in main.
std::vector<const ToolCommand*>& registry() {
  static std::vector<const ToolCommand*> commands;
  return commands;
}

void printOverview(FILE* to) {
  std::fprintf(to, "usage: sillow-tool COMMAND [ARGS...]\n       sillow-tool COMMAND --help\n\ncommands:\n");
  for (const ToolCommand* c : registry()) std::fprintf(to, "  %-13s %s\n", c->name, c->summary);
}

// CLI11's help layout with the command's own usage line.
class UsageFormatter : public CLI::Formatter {
 public:
  // Only a reference is kept, so the command must outlive the parser that owns this formatter.
  explicit UsageFormatter(const ToolCommand& command) : command_(command) {}
  std::string make_usage(const CLI::App*, std::string) const override {
    return std::string("usage: sillow-tool ") + command_.name + " " + command_.synopsis + "\n\n" + command_.summary +
           "\n";
  }
  std::string make_description(const CLI::App*) const override { return ""; }

 private:
  const ToolCommand& command_;
};

// The command's parser with its options declared.
std::unique_ptr<CLI::App> makeParser(const ToolCommand& command) {
  auto app = std::make_unique<CLI::App>(command.summary, std::string("sillow-tool ") + command.name);
  app->formatter(std::make_shared<UsageFormatter>(command));
  app->get_formatter()->column_width(24);
  app->footer(command.details);
  if (command.define) command.define(*app);
  return app;
}

// "" when every "--name" argument is an option of the command, else the usage error for the
// first that is not. Checked before parsing, so that a mistyped option is named even when
// it makes a required one look missing ("frame --tme 1").
std::string unknownOption(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options())
    for (const std::string& name : option->get_lnames()) known.push_back("--" + name);
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg.rfind("--", 0) != 0) continue;
    const std::string name = arg.substr(0, arg.find('='));
    if (std::find(known.begin(), known.end(), name) == known.end())
      return "unknown option '" + name + "'" + didYouMean(name, known);
  }
  return "";
}

}  // namespace

ToolCommand::ToolCommand(const char* n, const char* s, const char* u, const char* d, Define def, Run r,
                         ExtraHelp extra)
    : name(n), summary(s), synopsis(u), details(d), define(def), run(r), extraHelp(extra) {
  registry().push_back(this);
}

const std::vector<const ToolCommand*>& toolCommands() { return registry(); }

// Builds a throwaway parser, so the command's define hook runs again each time help is needed.
// After a failed parse that happens while the first parser still exists.
std::string commandHelp(const ToolCommand& command) { return makeParser(command)->help(); }

int usageError(const ToolCommand& command, const std::string& message) {
  std::fprintf(stderr, "sillow-tool: %s\n%s", message.c_str(), commandHelp(command).c_str());
  return 2;
}

int failure(const std::string& message) {
  std::fprintf(stderr, "sillow-tool: %s\n", message.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    printOverview(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const ToolCommand* c : registry()) {
    if (std::strcmp(c->name, argv[1]) != 0) continue;
    std::unique_ptr<CLI::App> app = makeParser(*c);
    if (std::string problem = unknownOption(*app, argc, argv); !problem.empty()) return usageError(*c, problem);
    try {
      app->parse(argc - 1, argv + 1);
    } catch (const CLI::CallForHelp&) {
      std::fputs(app->help().c_str(), stdout);
      if (c->extraHelp) std::fputs(c->extraHelp().c_str(), stdout);
      return 0;
    } catch (const CLI::ParseError& e) {
      return usageError(*c, e.what());
    }
    int code = 0;
    try {
      code = c->run();
    } catch (const std::bad_alloc&) {
      // The outputs' temporaries went with the unwinding; a song or frame this large needs
      // more memory than the process may take (ulimit -v) or the machine has.
      return failure(std::string(c->name) + ": out of memory: the content needs more than this process can allocate");
    }
    // Output on stdout that never arrived (a full disk, /dev/full) is a failure too.
    if (code == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
      return failure(std::string("cannot write to standard output: ") + std::strerror(errno));
    return code;
  }
  std::vector<std::string> names;
  for (const ToolCommand* c : registry()) names.push_back(c->name);
  std::fprintf(stderr, "sillow-tool: unknown command '%s'%s\n", argv[1], didYouMean(argv[1], names).c_str());
  printOverview(stderr);
  return 2;
}
