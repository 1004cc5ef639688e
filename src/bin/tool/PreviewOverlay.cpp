/*
 * Draws one line of text on a dark band in the top left corner of the window, over a finished
 * frame. The constructor makes a font whose glyphs are GL display lists, so the object must be
 * created, used and destroyed with the GL context alive. draw() measures the text, sets up a
 * projection in pixels, and puts the matrices back when done.
 */
#include "PreviewOverlay.h"

#include "gpu/RenderState.h"
#include "platform/GlEntryPoints.h"
#include "render/ZFont.h"

namespace {

constexpr float kTextPixels = 18.0f;  // one em
constexpr float kMargin = 6.0f;
constexpr int kCourierNew = 3;  // a fixed-pitch face, so the numbers do not jitter

}  // namespace

PreviewOverlay::PreviewOverlay() : font_(std::make_unique<ZFont>()) {
  font_->face = kCourierNew;
  font_->create();
}

// Defined here, where ZFont is a complete type, as unique_ptr needs to delete it.
PreviewOverlay::~PreviewOverlay() = default;

void PreviewOverlay::draw(const std::string& text, int width, int height) {
  float advance = 0.0f;
  // The unsigned type keeps bytes above 127 from becoming negative indices. Advances are in ems:
  // 30 em gives a band of 30 * 18 + 12 = 552 pixels.
  for (unsigned char c : text) advance += font_->glyphMetrics[c].cellIncX;
  const float bandWidth = advance * kTextPixels + 2 * kMargin;
  const float bandHeight = kTextPixels * 1.3f + kMargin;

  // Through the cached switches, so the show's next frame finds them in step.
  resetRenderState();
  setBlendMode(kBlendAlpha);
  setDepthMode(kDepthOff);
  setCullMode(kCullOff);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  const float top = static_cast<float>(height);
  glColor4f(0.0f, 0.0f, 0.0f, 0.7f);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, top);
  glVertex2f(0.0f, top - bandHeight);
  glVertex2f(bandWidth, top - bandHeight);
  glVertex2f(bandWidth, top);
  glEnd();

  glColor4f(1.0f, 1.0f, 0.85f, 1.0f);
  // Moved before scaling, so the offset is in pixels. The baseline lies 24 pixels below the top of
  // a band 29.4 high, leaving 5.4 for descenders.
  glTranslatef(kMargin, top - kMargin - kTextPixels, 0.0f);
  glScalef(kTextPixels, kTextPixels, 1.0f);
  // Saves the list base, which the next line changes so that each byte of the text calls its
  // glyph's list.
  glPushAttrib(GL_LIST_BIT);
  glListBase(font_->listBase);
  glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
  glPopAttrib();

  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
