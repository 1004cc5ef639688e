#include "platform/MessageBox.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace platform {

namespace {

Uint32 iconFlag(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Exclamation: return SDL_MESSAGEBOX_WARNING;
    case MessageIcon::Stop: return SDL_MESSAGEBOX_ERROR;
    case MessageIcon::Information:
    case MessageIcon::Question: return SDL_MESSAGEBOX_INFORMATION;
    case MessageIcon::None: break;
  }
  return 0;
}

// SDL tries its helper programs (zenity) before its own X11 box, and on a loaded machine
// that attempt now and then fails the whole call; a second try shows the box.
bool showBox(const SDL_MessageBoxData& data, int* button) {
  return SDL_ShowMessageBox(&data, button) == 0 || SDL_ShowMessageBox(&data, button) == 0;
}

}  // namespace

void messageBox(const char* text, const char* caption, MessageIcon icon) {
  const SDL_MessageBoxButtonData ok = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
  const SDL_MessageBoxData data = {iconFlag(icon), nullptr, caption, text, 1, &ok, nullptr};
  int button = 0;
  // Without a display the text still reaches the user.
  if (!showBox(data, &button)) std::fprintf(stderr, "sillow: %s\n", text);
}

Answer askYesNo(const char* text, const char* caption, MessageIcon icon) {
  // Return answers Yes, Escape answers No.
  const SDL_MessageBoxButtonData buttons[2] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  const SDL_MessageBoxData data = {iconFlag(icon), nullptr, caption, text, 2, buttons, nullptr};
  int button = -1;
  if (!showBox(data, &button)) return Answer::Failed;
  // Closing the box leaves the button id at -1.
  return button == 1 ? Answer::Yes : button == 0 ? Answer::No : Answer::Closed;
}

}  // namespace platform
