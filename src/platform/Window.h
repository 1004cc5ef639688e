#pragma once
// The show's one window with its GL context: video start-up, the full-screen display
// mode, creation in steps that can each fail, buffer swaps and release in order.

namespace platform {

// Starts the video subsystem; false when no display can be used.
bool startVideo();
// Stops the video subsystem again.
void stopVideo();

// Looks for a full-screen display mode of exactly width × height with the given bits per
// pixel and selects it for the window; false when the display offers none.
bool changeDisplayMode(int width, int height, int bitsPerPixel);
// Leaves the full-screen mode and shows the mouse cursor again.
void restoreDisplayMode();

// Creates the window at screen position (0, 0) with the given client size: full screen in
// the mode chosen by changeDisplayMode (cursor hidden) or as an ordinary framed window that
// can be resized and maximised.
// Requests double-buffered RGBA 8888 with 24 depth bits and no stencil.
bool createWindow(const char* title, int clientWidth, int clientHeight, bool fullscreen);
// Creates a compatibility-profile GL context for the window.
bool createGlContext();
bool makeGlContextCurrent();
// Shows the window, raises it and gives it the keyboard focus.
void showWindow();
// Client size in pixels as the window system reports it.
void windowClientSize(int* width, int* height);

// Release steps of the shutdown. Making no context current is the one that can fail.
bool releaseGlContext();
void deleteGlContext();
void destroyWindow();

bool hasGlContext();
bool hasWindow();

}  // namespace platform
