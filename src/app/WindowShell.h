#pragma once
// The window shell: its process-wide values, window creation and shutdown, the window
// procedure, the resize handler and the message loop.

namespace platform {
struct Event;
}

struct ShellState {
  bool fullscreen = true;
  bool running = true;   // false while the window is minimized
  bool escape = false;   // set when Escape goes down; never cleared
  bool cacheMusic = false;
  int windowWidth = 0;   // client size as last reported, height even when 0
  int windowHeight = 0;
};

extern ShellState gShell;

constexpr int kShowWidth = 1920;
constexpr int kShowHeight = 1080;

// Creates the window of the show's size and makes its GL context current. On failure the
// user has been told, everything made so far is released, and the result is false.
bool createShowWindow();

// Releases display mode, GL context, window and video, in that order, reporting failures.
void shutdownShowWindow();

// Handles one message of the window.
void windowProcedure(const platform::Event& event);

// Stores the new client size and sets the viewport and a 45° perspective for it.
void resizeWindow(int width, int height);

// Drains the queue and requests one repaint per pass until Escape or the quit message.
// Returns the code of the last message taken off the queue.
int runMessageLoop();
