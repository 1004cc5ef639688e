/*
 * Turns SDL's event queue into the shell's messages. pollEvent takes one SDL event at a time and
 * has translate fill in the Event; once SDL has nothing left, it makes up Quit and then Paint
 * messages from flags in this file. Those flags are set by postQuit, invalidateWindow and expose
 * events, and delivering the message clears them.
 */
#include "platform/Events.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

bool invalid = false;
bool quitPosted = false;
int quitCode = 0;

bool isMinimized(Uint32 windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  // SDL gives null for an id whose window is gone; that counts as not minimized.
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED);
}

// Keycodes follow the keyboard layout, not the physical key position.
Key keyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_HOME: return Key::Home;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_s: return Key::S;
    case SDLK_m: return Key::M;
    case SDLK_o: return Key::O;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    default: return Key::Other;
  }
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
      event->key = keyOf(e.key.keysym.sym);
      return;
    case SDL_KEYUP:
      event->kind = EventKind::KeyUp;
      return;
    case SDL_WINDOWEVENT:
      break;
    default:
      // The event stays Other, yet pollEvent still returns true, so a drain loop doesn't stop
      // early.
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
      // The window's flags are read now, at translation, not when the event was queued.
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
      // Only the flag is set and this event goes out as Other: three exposes in a row give three
      // Other messages, then one Paint.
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

void keepWindowResponsive() { SDL_PumpEvents(); }

bool pollEvent(Event* event) {
  SDL_Event e;
  if (SDL_PollEvent(&e)) {
    translate(e, event);
    return true;
  }
  // Tested before the repaint flag: with both pending, this call returns Quit and a later one
  // Paint.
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

// A second call before delivery replaces the code; still one Quit is delivered.
void postQuit(int code) {
  quitPosted = true;
  quitCode = code;
}

}  // namespace platform
