/*
 * Puts the process id into the names of temporary files, and reads it back from the names in a
 * folder to delete those whose process has gone.
 */
#include "platform/StaleTemporaries.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Signal 0 delivers nothing and only tests that the process exists; EPERM means that it does, but
// may not be signalled by us.
bool processRuns(long id) { return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM; }

}  // namespace

std::string temporaryName(const std::string& prefix, const std::string& suffix) {
  return prefix + std::to_string(getpid()) + suffix;
}

void removeStaleTemporaries(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string id = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most nine digits keep the id within a 32-bit pid_t.
    if (id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) continue;
    const long process = std::strtol(id.c_str(), nullptr, 10);
    // The folder is joined to the name without a separator, so unless empty it must end in a
    // slash.
    if (process > 0 && process != getpid() && !processRuns(process)) std::remove((folder + name).c_str());
  }
  closedir(dir);
}
