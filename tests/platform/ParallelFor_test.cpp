#include "platform/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <set>
#include <thread>
#include <vector>

#include "base/RoundingMode.h"
#include "platform/Processors.h"

namespace {

// A quotient whose last bit follows the rounding mode (not inlined, so that no compiler moves
// the division across the mode's switch).
[[gnu::noinline]] double third(int i) {
  volatile double one = 1.0;
  return one / (3.0 + i);
}

// Every index runs once, on threads in the caller's rounding mode, and a loop long enough
// for several threads gets them.
TEST(ParallelFor, RunsEveryIndexOnceInTheCallersRounding) {
  struct Case {
    int n, grain;
  };
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{7, 1}, Case{1000, 16}, Case{1000, 5000}}) {
    for (int mode : {FE_TOWARDZERO, FE_UPWARD}) {
      ScopedRounding rounding(mode);
      std::vector<std::atomic<int>> runs(c.n);
      std::vector<double> values(c.n);
      std::vector<std::thread::id> threads(c.n);
      platform::parallelFor(c.n, c.grain, [&](int i) {
        runs[i].fetch_add(1);
        values[i] = third(i);
        threads[i] = std::this_thread::get_id();
      });
      for (int i = 0; i < c.n; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << c.n << " / " << c.grain << ", index " << i;
        EXPECT_EQ(values[i], third(i)) << c.n << " / " << c.grain << ", index " << i << ", mode " << mode;
      }
      const size_t distinct = std::set<std::thread::id>(threads.begin(), threads.end()).size();
      if (c.n / c.grain > 1 && platform::usableProcessors() > 1) {
        EXPECT_GT(distinct, 1u) << c.n << " / " << c.grain;
      }
    }
  }
  ASSERT_NE(third(0), [] {
    ScopedRounding up(FE_UPWARD);
    return third(0);
  }());
}

}  // namespace
