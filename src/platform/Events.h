#pragma once
// The window's messages as the shell handles them, taken off one queue without blocking.
// Repaints are requested by invalidating the window; the paint message is delivered once
// the queue holds nothing else, as one message however often the window was invalidated.

namespace platform {

enum class EventKind {
  Size,      // width, height: the new client size
  Activate,  // minimized: whether the window is now minimized
  Paint,
  Close,     // the user asked to close the window
  KeyDown,   // escape: whether the key is Escape
  KeyUp,
  Quit,      // code: the value given to postQuit
  Other,
};

// The keys the tool's preview answers to; every other key is Other.
// The keys the show and the preview answer; the rest are Other.
enum class Key {
  Other, Escape, Space, Tab, Left, Right, PageUp, PageDown, Home,
  Up, Down, S, M, O, Period, Comma, LeftBracket, RightBracket, Backslash, Minus, Equals
};

struct Event {
  EventKind kind = EventKind::Other;
  int width = 0;
  int height = 0;
  bool minimized = false;
  bool escape = false;
  Key key = Key::Other;  // KeyDown: which key
  int code = 0;
};

// Takes the next message off the queue; false when the queue is empty.
bool pollEvent(Event* event);

// Answers the window system's requests that only show the window is alive (pings),
// leaving every message on the queue; for long work before the message loop runs.
void keepWindowResponsive();

// Marks the whole window for repainting.
void invalidateWindow();

// Posts the quit message; it comes after every message already waiting.
void postQuit(int code);

}  // namespace platform
