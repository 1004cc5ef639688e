#include "platform/Events.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

bool invalid = false;
bool quitPosted = false;
int quitCode = 0;

bool isMinimized(Uint32 windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED);
}

// Maps one SDL event onto the shell's messages; window-system chores are done here.
void translate(const SDL_Event& e, Event* event) {
  *event = Event();
  switch (e.type) {
    case SDL_QUIT:
      event->kind = EventKind::Close;
      return;
    case SDL_KEYDOWN:
      event->kind = EventKind::KeyDown;
      event->escape = e.key.keysym.sym == SDLK_ESCAPE;
      return;
    case SDL_KEYUP:
      event->kind = EventKind::KeyUp;
      return;
    case SDL_WINDOWEVENT:
      break;
    default:
      return;
  }
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      event->kind = EventKind::Size;
      event->width = e.window.data1;
      event->height = e.window.data2;
      return;
    case SDL_WINDOWEVENT_MINIMIZED:
      event->kind = EventKind::Activate;
      event->minimized = true;
      return;
    case SDL_WINDOWEVENT_RESTORED:
      event->kind = EventKind::Activate;
      event->minimized = isMinimized(e.window.windowID);
      return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // The screen saver and monitor power saving stay off while the show has the focus.
      SDL_DisableScreenSaver();
      event->kind = EventKind::Activate;
      event->minimized = isMinimized(e.window.windowID);
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SDL_EnableScreenSaver();
      event->kind = EventKind::Activate;
      event->minimized = isMinimized(e.window.windowID);
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      invalid = true;
      return;
    case SDL_WINDOWEVENT_CLOSE:
      event->kind = EventKind::Close;
      return;
    default:
      return;
  }
}

}  // namespace

bool pollEvent(Event* event) {
  SDL_Event e;
  if (SDL_PollEvent(&e)) {
    translate(e, event);
    return true;
  }
  if (quitPosted) {
    quitPosted = false;
    *event = Event();
    event->kind = EventKind::Quit;
    event->code = quitCode;
    return true;
  }
  if (invalid) {
    invalid = false;
    *event = Event();
    event->kind = EventKind::Paint;
    return true;
  }
  return false;
}

void invalidateWindow() { invalid = true; }

void postQuit(int code) {
  quitPosted = true;
  quitCode = code;
}

}  // namespace platform
