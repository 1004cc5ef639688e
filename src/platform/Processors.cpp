/*
 * Counts processors from two sources and takes the smaller: the affinity mask, and the CPU quota
 * of the control groups listed in /proc/self/cgroup. Among the quotas 0 stands for no limit, so a
 * file that is missing or unreadable does not lower the count. quotaProcessors turns one quota
 * text into a count, and the files of both cgroup versions are brought to the form it reads.
 */
#include "platform/Processors.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string readFirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The smallest quota of `dir` and the groups above it, up to `root`; 0 for none.
// `quota` reads one group's limit in the cpu.max form.
template <typename ReadQuota>
int smallestQuota(const std::string& root, std::string dir, ReadQuota quota) {
  int smallest = 0;
  for (;;) {
    // For /a/b this reads the limits of /a/b, /a and / in turn, since a limit on an outer group
    // binds the groups inside it too.
    const int processors = quotaProcessors(quota(root + dir));
    if (processors > 0 && (smallest == 0 || processors < smallest)) smallest = processors;
    if (dir.empty() || dir == "/") return smallest;
    const size_t slash = dir.find_last_of('/');
    dir = slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
  }
}

// The quota of this process's control group: cgroup v2's cpu.max, else v1's cfs files.
int groupQuotaProcessors() {
  std::ifstream groups("/proc/self/cgroup");
  std::string line;
  int smallest = 0;
  while (std::getline(groups, line)) {
    // hierarchy-id:controllers:path
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    // An empty list marks the version 2 line. A version 1 list is wrapped in commas below, so that
    // cpu is found in "cpu,cpuacct" but not in "cpuset".
    const std::string controllers = line.substr(first + 1, second - first - 1);
    // The path is all that follows the second colon, so colons within it are kept.
    const std::string path = line.substr(second + 1);
    int processors = 0;
    if (controllers.empty()) {
      processors = smallestQuota("/sys/fs/cgroup", path,
                                 [](const std::string& dir) { return readFirstLine(dir + "/cpu.max"); });
    } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
      for (const char* root : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
        processors = smallestQuota(root, path, [](const std::string& dir) {
          const std::string quota = readFirstLine(dir + "/cpu.cfs_quota_us");
          const std::string period = readFirstLine(dir + "/cpu.cfs_period_us");
          // Version 1 writes -1 for no limit; an empty or missing quota file is treated the same
          // way.
          return (quota.empty() || quota[0] == '-' ? std::string("max") : quota) + " " + period;
        });
        if (processors > 0) break;
      }
    }
    if (processors > 0 && (smallest == 0 || processors < smallest)) smallest = processors;
  }
  return smallest;
}

}  // namespace

int quotaProcessors(const std::string& cpuMax) {
  std::istringstream in(cpuMax);
  std::string quota;
  long long period = 0;
  if (!(in >> quota >> period) || quota == "max" || period <= 0) return 0;
  long long microseconds = 0;
  std::istringstream number(quota);
  if (!(number >> microseconds) || microseconds <= 0) return 0;
  // "150000 100000" gives 1; "50000 100000" gives 0, which is raised to 1. The upper bound keeps
  // the result within int.
  return static_cast<int>(std::clamp<long long>(microseconds / period, 1, 1 << 20));
}

int usableProcessors() {
  int processors = 1;
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the mask cannot be read, the count stays at 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) processors = std::max(1, CPU_COUNT(&set));
  const int quota = groupQuotaProcessors();
  return quota > 0 ? std::min(processors, quota) : processors;
}

}  // namespace platform
