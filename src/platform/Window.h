#pragma once
// The show's one window with its GL context: video start-up, the full-screen display
// mode, creation in steps that can each fail, buffer swaps and release in order.

namespace platform {

// Starts the video subsystem on a display; false when there is none to use (SDL's offscreen
// fallback, whose windows nobody sees, counts as none).
bool startVideo();
// Stops the video subsystem again.
void stopVideo();

// Looks for a full-screen display mode of exactly width × height with the given bits per
// pixel and selects it for the window; false when the display offers none.
bool changeDisplayMode(int width, int height, int bitsPerPixel);
// Switches the shown window to full screen in the mode chosen by changeDisplayMode. False
// when the switch is refused or leaves the window other than full screen in that mode; the
// window is then left as it is. With SILLOW_FULLSCREEN_FAILS set in the environment the
// switch is made and then reported as failed, as when a window manager declines it (tests
// use this, since a virtual display never refuses).
bool switchToFullscreen();
// Turns the window into an ordinary framed window of the given client size at (0, 0) that
// can be resized, with the mouse cursor shown: the way out of a failed switch.
void useWindowedMode(int clientWidth, int clientHeight);
// Leaves the full-screen mode and shows the mouse cursor again.
void restoreDisplayMode();

// Creates the window at screen position (0, 0) with the given client size, hidden: for full
// screen a borderless window with the mouse cursor hidden, else an ordinary framed window
// that can be resized and maximised.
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
