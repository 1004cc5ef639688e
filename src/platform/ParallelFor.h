#pragma once
// Runs body(i) for i = 0 ... n - 1 on as many of the usable processors as `grain` iterations
// each keep busy, each thread a contiguous run of i, on threads made for the call (which start
// in the caller's rounding mode, as every new thread does). For loops whose iterations write
// nothing another one reads, so that the results are those of one thread in order.

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/Processors.h"

namespace platform {

template <typename Body>
void parallelFor(int n, int grain, const Body& body) {
  static const int processors = usableProcessors();
  const int threads = std::clamp(n / std::max(1, grain), 1, processors);
  auto run = [&](int t) {
    const int end = static_cast<int>(int64_t{n} * (t + 1) / threads);
    for (int i = static_cast<int>(int64_t{n} * t / threads); i < end; ++i) body(i);
  };
  if (threads == 1) return run(0);
  std::vector<std::thread> others;
  for (int t = 1; t < threads; ++t) others.emplace_back(run, t);
  run(0);
  for (std::thread& thread : others) thread.join();
}

}  // namespace platform
