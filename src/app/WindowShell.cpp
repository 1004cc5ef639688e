#include "app/WindowShell.h"

#include "app/ZPlayer.h"
#include "platform/Events.h"
#include "platform/GlEntryPoints.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

ShellState gShell;

namespace {

using platform::MessageIcon;

void creationError(const char* text) {
  shutdownShowWindow();
  platform::messageBox(text, "ERROR", MessageIcon::Exclamation);
}

void shutdownError(const char* text) { platform::messageBox(text, "SHUTDOWN ERROR", MessageIcon::Information); }

// The one offer of a window when the full-screen mode cannot be had. True when the user
// takes it; otherwise the program is about to close and has said so.
bool acceptWindowedMode() {
  const platform::Answer answer = platform::askYesNo(
      "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?", "Vardo GL",
      MessageIcon::Exclamation);
  if (answer == platform::Answer::Yes) return true;
  platform::messageBox("Program Will Now Close.", "ERROR", MessageIcon::Stop);
  return false;
}

}  // namespace

bool createShowWindow() {
  if (!platform::startVideo()) {
    platform::messageBox("Failed To Register The Window Class.", "ERROR", MessageIcon::Exclamation);
    return false;
  }
  if (gShell.fullscreen && !platform::changeDisplayMode(kShowWidth, kShowHeight, 32)) {
    if (!acceptWindowedMode()) return false;
    gShell.fullscreen = false;
  }
  if (!platform::createWindow("Sillow", kShowWidth, kShowHeight, gShell.fullscreen)) {
    creationError("Window Creation Error.");
    return false;
  }
  if (!platform::createGlContext()) {
    creationError("Can't Create A GL Rendering Context.");
    return false;
  }
  if (!platform::makeGlContextCurrent()) {
    creationError("Can't Activate The GL Rendering Context.");
    return false;
  }
  platform::showWindow();
  // The display mode changes only now, and a listed mode can still be refused. The window
  // then does not run in a changed mode, so the shutdown has none to restore.
  if (gShell.fullscreen && !platform::switchToFullscreen()) {
    gShell.fullscreen = false;
    if (!acceptWindowedMode()) {
      shutdownShowWindow();
      return false;
    }
    platform::useWindowedMode(kShowWidth, kShowHeight);
  }
  // Showing the window reports its size, as the first size message would.
  int width = 0, height = 0;
  platform::windowClientSize(&width, &height);
  resizeWindow(width, height);
  return true;
}

void shutdownShowWindow() {
  if (gShell.fullscreen) platform::restoreDisplayMode();
  // SDL reports no failure for deleting the context, destroying the window or stopping
  // video, so only the first release can show its message.
  if (platform::hasGlContext()) {
    if (!platform::releaseGlContext()) shutdownError("Release Of DC And RC Failed.");
    platform::deleteGlContext();
  }
  if (platform::hasWindow()) platform::destroyWindow();
  platform::stopVideo();
}

void windowProcedure(const platform::Event& event) {
  switch (event.kind) {
    case platform::EventKind::Size: resizeWindow(event.width, event.height); break;
    case platform::EventKind::Activate: gShell.running = !event.minimized; break;
    case platform::EventKind::Paint:
      if (gPlayer) gPlayer->draw();
      break;
    case platform::EventKind::Close: platform::postQuit(0); break;
    case platform::EventKind::KeyDown:
      if (event.escape) gShell.escape = true;
      break;
    case platform::EventKind::KeyUp:
    case platform::EventKind::Quit:
    case platform::EventKind::Other: break;
  }
}

void resizeWindow(int width, int height) {
  gShell.windowWidth = width;
  gShell.windowHeight = height;
  platform::invalidateWindow();
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, static_cast<GLfloat>(width) / static_cast<GLfloat>(height), 0.1f, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

int runMessageLoop() {
  bool quit = false;
  int lastCode = 0;
  while (!quit) {
    platform::Event event;
    while (platform::pollEvent(&event)) {
      lastCode = event.code;
      if (event.kind == platform::EventKind::Quit) {
        quit = true;
        continue;
      }
      windowProcedure(event);
    }
    if (gShell.running) {
      if (gShell.escape) break;
      if (!(gPlayer && gPlayer->stopped)) platform::invalidateWindow();
    }
  }
  return lastCode;
}
