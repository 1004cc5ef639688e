/*
 * Prints one line for each entry of toolCommands(), with the summaries lined up by padding the
 * names to 13 columns.
 */
#include <cstdio>

#include "ToolCommand.h"

namespace {

int listCommands() {
  for (const ToolCommand* c : toolCommands()) std::printf("%-13s %s\n", c->name, c->summary);
  return 0;
}

// The define function is null because the command takes no options.
const ToolCommand command("commands", "list the commands of sillow-tool", "", "", nullptr, listCommands);

}  // namespace
