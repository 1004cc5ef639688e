#pragma once
// The preview's one-line status overlay: light text on a dark band at the top left.

#include <memory>
#include <string>

class ZFont;

class PreviewOverlay {
 public:
  PreviewOverlay();
  ~PreviewOverlay();

  // Draws the line over the frame in the back buffer of a window of the given size.
  void draw(const std::string& text, int width, int height);

 private:
  std::unique_ptr<ZFont> font_;
};
