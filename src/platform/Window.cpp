/*
 * Keeps one SDL window, its GL context and the chosen full-screen mode in file-level variables
 * that the functions share. Start-up runs from startVideo through createWindow, createGlContext
 * and makeGlContextCurrent to showWindow; full screen also needs changeDisplayMode before and
 * switchToFullscreen after showWindow. The release goes the other way, context before window. A
 * null window or context pointer means that it doesn't exist, which hasWindow and hasGlContext
 * report.
 */
#include "platform/Window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

SDL_Window* window = nullptr;
SDL_GLContext context = nullptr;
SDL_DisplayMode fullscreenMode = {};

}  // namespace

bool startVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a display SDL falls back to its offscreen driver, whose windows nobody sees.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "offscreen") == 0) {
    // Balances the successful start above, as SDL counts the starts of a subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

void stopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool changeDisplayMode(int width, int height, int bitsPerPixel) {
  const int modes = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < modes; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    // A 32-bit mode is 8 bits per channel in 4 bytes; SDL counts its bits as 24.
    const int bits = SDL_BYTESPERPIXEL(mode.format) * 8;
    if (mode.w == width && mode.h == height && bits == bitsPerPixel) {
      // Just remembered here; the display changes in switchToFullscreen. Among otherwise equal
      // modes SDL lists higher refresh rates first, so the first match is the fastest.
      fullscreenMode = mode;
      return true;
    }
  }
  return false;
}

bool switchToFullscreen() {
  if (SDL_SetWindowDisplayMode(window, &fullscreenMode) != 0) return false;
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) return false;
  SDL_DisplayMode current;
  // The calls above can succeed although the window manager did something else, so the outcome is
  // measured: window flag, display mode and drawable size must agree.
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) != 0) return false;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  const bool held = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && current.w == fullscreenMode.w &&
                    current.h == fullscreenMode.h && width == fullscreenMode.w && height == fullscreenMode.h;
  return held && !std::getenv("SILLOW_FULLSCREEN_FAILS");
}

void useWindowedMode(int clientWidth, int clientHeight) {
  // Full screen has to be left first: SDL doesn't change the border or resizability of a
  // full-screen window.
  SDL_SetWindowFullscreen(window, 0);
  SDL_SetWindowBordered(window, SDL_TRUE);
  SDL_SetWindowResizable(window, SDL_TRUE);
  SDL_SetWindowSize(window, clientWidth, clientHeight);
  SDL_SetWindowPosition(window, 0, 0);
  SDL_ShowCursor(SDL_ENABLE);
}

void restoreDisplayMode() {
  // Also callable before createWindow or after destroyWindow, when window is null.
  if (window) SDL_SetWindowFullscreen(window, 0);
  SDL_ShowCursor(SDL_ENABLE);
}

bool createWindow(const char* title, int clientWidth, int clientHeight, bool fullscreen) {
  // SDL picks the window's pixel format from these attributes, so they have to be set before
  // SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A framed window can be resized and maximised like any overlapped window. A full-screen
  // one changes the display mode only once it is shown (switchToFullscreen), where the
  // change can fail.
  const Uint32 flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
  window = SDL_CreateWindow(title, 0, 0, clientWidth, clientHeight, flags);
  if (!window) return false;
  if (fullscreen) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

bool createGlContext() {
  context = SDL_GL_CreateContext(window);
  return context != nullptr;
}

bool makeGlContextCurrent() { return SDL_GL_MakeCurrent(window, context) == 0; }

void showWindow() {
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
}

void windowClientSize(int* width, int* height) { SDL_GL_GetDrawableSize(window, width, height); }

bool releaseGlContext() { return SDL_GL_MakeCurrent(window, nullptr) == 0; }

void deleteGlContext() {
  SDL_GL_DeleteContext(context);
  // Cleared so that hasGlContext turns false and no stale handle stays behind.
  context = nullptr;
}

void destroyWindow() {
  SDL_DestroyWindow(window);
  window = nullptr;
}

bool hasGlContext() { return context != nullptr; }

bool hasWindow() { return window != nullptr; }

}  // namespace platform
