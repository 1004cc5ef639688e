/*
 * Creates the offscreen GL context on the first call and remembers the outcome for later calls.
 */
#include "support/GlTestContext.h"

#include <cstdio>
#include <string>

#include "platform/GlContext.h"
#include "platform/GlEntryPoints.h"

bool ensureGlContext() {
  static int state = 0;  // 0 untried, 1 ready, -1 failed
  if (state == 0) {
    std::string error;
    if (platform::createOffscreenContext(256, 256, &error)) {
      loadGlEntryPoints();
      state = 1;
    } else {
      std::fprintf(stderr, "offscreen GL context: %s\n", error.c_str());
      // Failure is kept too: later calls return false without retrying.
      state = -1;
    }
  }
  return state == 1;
}
