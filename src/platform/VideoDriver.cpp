/*
 * Compares the name of SDL's current video driver; before video starts the name is null and the
 * answer false.
 */
#include "platform/VideoDriver.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace platform {

bool videoIsOffscreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") == 0;
}

}  // namespace platform
