/*
 * Makes a hidden window with a GL context for rendering without a visible one, looks up GL
 * functions and swaps buffers. The window and context live in two file-scope pointers that hold
 * one pair, so destroyOffscreenContext must run before a second createOffscreenContext.
 * glProcAddress and swapBuffers ignore that pair and work on whatever context SDL has current.
 */
#include "platform/GlContext.h"

#include <SDL2/SDL.h>

#include "base/RoundingMode.h"

namespace platform {

namespace {
SDL_Window* offscreenWindow = nullptr;
SDL_GLContext offscreenContext = nullptr;
}  // namespace

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void swapBuffers() {
  ScopedRounding nearest(FE_TONEAREST);  // the driver finishes the frame here (see callGl)
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) SDL_GL_SwapWindow(window);
}

bool createOffscreenContext(int width, int height, std::string* error) {
  // No event loop reads the quit event SDL makes of Ctrl+C and SIGTERM here, so they keep
  // their default action of ending the process.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot start video: ") + SDL_GetError();
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  offscreenWindow = SDL_CreateWindow("Sillow", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!offscreenWindow) {
    if (error) *error = std::string("cannot create a GL window: ") + SDL_GetError();
    return false;
  }
  offscreenContext = SDL_GL_CreateContext(offscreenWindow);
  if (!offscreenContext || SDL_GL_MakeCurrent(offscreenWindow, offscreenContext) != 0) {
    // The error text is copied before SDL_DestroyWindow, since a later SDL call may replace it.
    if (error) *error = std::string("cannot create a GL context: ") + SDL_GetError();
    SDL_DestroyWindow(offscreenWindow);
    offscreenWindow = nullptr;
    return false;
  }
  return true;
}

void destroyOffscreenContext() {
  // The context goes before the window it was made for. The null tests and resets make a repeated
  // call harmless.
  if (offscreenContext) SDL_GL_DeleteContext(offscreenContext);
  if (offscreenWindow) SDL_DestroyWindow(offscreenWindow);
  offscreenContext = nullptr;
  offscreenWindow = nullptr;
}

}  // namespace platform
