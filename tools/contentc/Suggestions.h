#pragma once
// "Did you mean" for names: the tool's commands, options, operators and parameters, and the
// compilers' node types and parameters.

#include <string>
#include <vector>

// The known name closest to `typed` by edits (insertions, deletions, substitutions and
// swaps of neighbours, letter case ignored), when it is close enough to be a slip: at most
// one edit for names up to four letters, two up to eight, three beyond. "" when none is.
std::string closestName(const std::string& typed, const std::vector<std::string>& names);

// " (did you mean 'NAME'?)" for the closest name, or "".
std::string didYouMean(const std::string& typed, const std::vector<std::string>& names);

// What to add to "unknown parameter 'X' for OWNER": " (did you mean 'NAME'?)" for a close
// name, else " (OWNER takes A B C)" with every name (" (OWNER takes none)"). Names of one or
// two letters are all an edit apart, so a slip that short gets the list.
std::string nameHint(const std::string& typed, const std::vector<std::string>& names, const std::string& owner);
