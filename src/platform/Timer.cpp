/*
 * Wraps SDL's timer functions; the difference of two counter readings divided by the frequency
 * gives seconds.
 */
#include "platform/Timer.h"

#include <SDL2/SDL.h>

namespace platform {

uint64_t performanceCounter() { return SDL_GetPerformanceCounter(); }

uint64_t performanceFrequency() { return SDL_GetPerformanceFrequency(); }

void sleepMilliseconds(unsigned int milliseconds) { SDL_Delay(milliseconds); }

}  // namespace platform
