/*
 * Redraws a 40-column bar in place by returning to the line's start; at 25 of 100 steps, 10
 * columns are filled.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>

void showProgress(long done, long total) {
  if (!isatty(STDERR_FILENO)) return;
  constexpr int kWidth = 40;
  const int filled = static_cast<int>(kWidth * done / total);
  std::fprintf(stderr, "\r[%.*s%*s] %ld/%ld", filled, "########################################", kWidth - filled, "",
               done, total);
  if (done == total) std::fputc('\n', stderr);
  std::fflush(stderr);
}
