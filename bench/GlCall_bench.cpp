// What callGl adds to a GL call: the switch to rounding to nearest and back around it, from
// a thread that truncates as the show's main thread does. The call is glColor4f outside
// glBegin/glEnd, one of the cheapest GL has (it only sets the current colour), made once
// directly and once through callGl; the difference is the cost per call. A show frame makes
// between 700 and 10 600 GL calls.

#include <benchmark/benchmark.h>

#include <cfenv>

#include "base/RoundingMode.h"
#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"

namespace {

bool haveContext() {
  static const bool made = platform::createOffscreenContext(16, 16, nullptr);
  return made;
}

template <bool kThroughCallGl>
void BM_GlColor(benchmark::State& state) {
  if (!haveContext()) {
    state.SkipWithError("no GL context (SDL_VIDEODRIVER=offscreen)");
    return;
  }
  ScopedRounding truncating(FE_TOWARDZERO);
  float level = 0.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(level);
    if constexpr (kThroughCallGl)
      glColor4f(level, level, level, 1.0f);
    else
      (glColor4f)(level, level, level, 1.0f);  // the name in parentheses is not the macro
  }
}
BENCHMARK(BM_GlColor<false>)->Name("GlColor/direct");
BENCHMARK(BM_GlColor<true>)->Name("GlColor/callGl");

}  // namespace
