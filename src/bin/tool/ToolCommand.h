#pragma once
// Subcommands of sillow-tool register themselves with a static ToolCommand object. Each
// declares its options on a CLI11 parser bound to variables of its own; main parses the
// arguments, answers --help and reports bad usage the same way for every command.

#include <string>
#include <vector>

namespace CLI {
class App;
}

struct ToolCommand {
  using Define = void (*)(CLI::App& app);
  using Run = int (*)();
  // More help after the option list, from what the command line names ("texop Mix --help").
  using ExtraHelp = std::string (*)();
  ToolCommand(const char* name, const char* summary, const char* synopsis, const char* details, Define define,
              Run run, ExtraHelp extraHelp = nullptr);

  const char* name;
  const char* summary;   // one line for the command list
  const char* synopsis;  // the arguments after "usage: sillow-tool NAME"
  const char* details;   // printed after the option list of --help
  Define define;  // null for a command without options
  Run run;
  ExtraHelp extraHelp;  // null for none
};

// The registered commands, in registration order.
const std::vector<const ToolCommand*>& toolCommands();

// The command's full help: usage line, options and details.
std::string commandHelp(const ToolCommand& command);

// Prints "sillow-tool: message" and the command's help to stderr; returns exit code 2.
int usageError(const ToolCommand& command, const std::string& message);

// Prints "sillow-tool: message" to stderr; returns exit code 1.
int failure(const std::string& message);
