#pragma once
// How many processors this process may keep busy at once: the ones its CPU affinity
// allows, and no more than its control group's CPU quota pays for.

#include <string>

namespace platform {

// Processors in the calling thread's affinity mask, capped by the CPU quota of the
// process's control group and each group above it; at least 1.
int usableProcessors();

// Whole processors a quota file grants: cgroup v2 "cpu.max" text ("QUOTA PERIOD" or
// "max PERIOD"), rounded down and at least 1; 0 when it sets no limit or cannot be read.
int quotaProcessors(const std::string& cpuMax);

}  // namespace platform
