#pragma once
// "Did you mean" for the tool's names: commands, options, operators, parameters.

#include <string>
#include <vector>

// The known name closest to `typed` by edits (insertions, deletions, substitutions and
// swaps of neighbours, letter case ignored), when it is close enough to be a slip: at most
// one edit for names up to four letters, two up to eight, three beyond. "" when none is.
std::string closestName(const std::string& typed, const std::vector<std::string>& names);

// " (did you mean 'NAME'?)" for the closest name, or "".
std::string didYouMean(const std::string& typed, const std::vector<std::string>& names);
