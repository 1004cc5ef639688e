/*
 * Checks platform::quotaProcessors against a table of quota strings, then
 * platform::usableProcessors against the affinity mask of the calling thread. The second test
 * narrows that mask to one CPU, widens it to two and ends by setting the original again, because
 * the mask belongs to the thread and would otherwise carry over into whatever runs on it next.
 */
#include "platform/Processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <vector>

namespace {

TEST(Processors, QuotaGrantsWholeProcessors) {
  struct Case {
    const char* cpuMax;
    int processors;
  };
  // Fractions round down but not below one: 150000 / 100000 gives 1, and so does 50000 / 100000.
  // Text that yields no quota gives 0.
  const Case cases[] = {
      {"max 100000", 0},     {"200000 100000", 2}, {"150000 100000", 1}, {"50000 100000", 1},
      {"1500000 100000", 15}, {"", 0},             {"max", 0},          {"100000 0", 0},
      {"abc 100000", 0},     {"-1 100000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::quotaProcessors(c.cpuMax), c.processors) << c.cpuMax;
}

// The count follows the calling thread's affinity mask as it is narrowed and restored.
TEST(Processors, FollowAffinity) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &original)) allowed.push_back(cpu);
  const int all = platform::usableProcessors();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, static_cast<int>(allowed.size()));

  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(allowed[0], &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(platform::usableProcessors(), 1);
  if (allowed.size() >= 2) {
    cpu_set_t two = one;
    CPU_SET(allowed[1], &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    // The count can be below the number of CPUs in the mask, so when all is 1, two allowed CPUs
    // still count as 1.
    EXPECT_EQ(platform::usableProcessors(), std::min(2, all));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(platform::usableProcessors(), all);
}

}  // namespace
