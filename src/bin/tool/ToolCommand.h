#pragma once
// Subcommands of sillow-tool register themselves with a static ToolCommand object.

#include <string>
#include <vector>

struct ToolCommand {
  using Run = int (*)(const std::vector<std::string>& args);
  ToolCommand(const char* name, const char* summary, const char* usage, Run run);

  const char* name;
  const char* summary;
  const char* usage;  // full help text for "sillow-tool NAME --help"
  Run run;
};

const std::vector<const ToolCommand*>& toolCommands();

// Prints "sillow-tool: message" and the command's usage to stderr; returns exit code 2.
int usageError(const ToolCommand& command, const std::string& message);
