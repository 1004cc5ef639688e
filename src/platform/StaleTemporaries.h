#pragma once
// Temporaries are named after the process writing them. One left behind by a process that
// was killed (kill -9, a power cut) is removed by the next writer of the same file.

#include <string>

// The name of a temporary of this process: prefix, process id, suffix.
std::string temporaryName(const std::string& prefix, const std::string& suffix);

// Removes the files in `folder` (empty: the working directory) named prefix + id + suffix
// whose process id no running process has.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix, const std::string& suffix);
