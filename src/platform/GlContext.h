#pragma once
// GL context services of the platform layer that the rest of the engine may use.

#include <string>

namespace platform {

// The address of a GL entry point in the current context, or null.
void* glProcAddress(const char* name);

// Swaps the buffers of the window whose context is current.
void swapBuffers();

// Creates a hidden window with a current compatibility-profile GL context of the given
// size (RGBA 8888, 24-bit depth, no stencil, double-buffered). Works without an X server
// when SDL_VIDEODRIVER=offscreen. Returns false with a message in *error on failure.
bool createOffscreenContext(int width, int height, std::string* error);

// Releases the context and window made by createOffscreenContext.
void destroyOffscreenContext();

}  // namespace platform
