// sillow-tool describe / reference: the author's reference, one entry or all of it.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "AuthorReference.h"
#include "ToolCommand.h"
#include "contentc/Suggestions.h"

namespace {

// Filled by the parser before runDescribe runs; the option is required, so a missing name does not
// get that far.
std::string gName;

void defineDescribe(CLI::App& app) {
  app.add_option("NAME", gName, "a scene node type, synthesizer node, texture operator or uniform")
      ->required()
      ->type_name("");
}

// The body comes after describeCommand because it passes that object to usageError, while the
// object needs this function's address.
int runDescribe();

const ToolCommand describeCommand(
    "describe", "print the reference entry of a node, operator or uniform", "NAME",
    "NAME is a scene node type (Camera), a synthesizer node (ASDRGain), settings, a texture\n"
    "operator (CircleGen) or a uniform the engine feeds (modelViewProjectionMatrix); the\n"
    "entry gives its parameters with kind, range, unit and what 0 means.\n",
    defineDescribe, runDescribe);

int runDescribe() {
  const std::string entry = describeEntry(gName);
  // An empty entry is the only sign of an unknown name. The suggestion draws on the names of the
  // same tables that were searched.
  if (entry.empty()) return usageError(describeCommand, "nothing is called '" + gName + "'" + didYouMean(gName, referenceNames()));
  std::fputs(entry.c_str(), stdout);
  return 0;
}

int runReference() {
  // fputs adds no line break, so output sent to a file is exactly the generated text.
  std::fputs(authorReference().c_str(), stdout);
  return 0;
}

// The null stands where other commands pass the function that declares their options; this one has
// none.
const ToolCommand referenceCommand("reference", "print the whole author's reference (content/REFERENCE.md)", "",
                                   "Prints the reference in Markdown: build/sillow-tool reference > content/REFERENCE.md\n",
                                   nullptr, runReference);

}  // namespace
