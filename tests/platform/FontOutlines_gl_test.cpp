#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/FontOutlines.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"
#include "support/PlainDrawing.h"

namespace {

using platform::GlyphMetrics;

constexpr int kSize = 256;

std::vector<unsigned char> readRed() {
  std::vector<unsigned char> rgba(kSize * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<unsigned char> red(kSize * kSize);
  for (int i = 0; i < kSize * kSize; ++i) red[i] = rgba[i * 4];
  return red;
}

// A font compiled into a fresh block of lists, deleted afterwards.
struct CompiledFont {
  GLuint base;
  GlyphMetrics metrics[256];
  CompiledFont(const char* face, float extrusion) : base(glGenLists(256)) {
    const platform::OutlineFont& font = platform::outlineFont(face, 400, false);
    for (int c = 0; c < 256; ++c) {
      metrics[c] = font.glyphs[c].metrics;
      platform::compileGlyph(base + c, font.glyphs[c], extrusion);
    }
  }
  ~CompiledFont() { glDeleteLists(base, 256); }
};

// Window z of every vertex the list sends, read back in feedback mode.
std::vector<float> feedbackDepths(GLuint list) {
  std::vector<GLfloat> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glPushMatrix();
  glCallList(list);
  glPopMatrix();
  GLint used = glRenderMode(GL_RENDER);
  std::vector<float> depths;
  for (GLint i = 0; i < used;) {
    GLint token = static_cast<GLint>(buffer[i++]);
    EXPECT_EQ(token, GL_POLYGON_TOKEN);
    if (token != GL_POLYGON_TOKEN) break;
    GLint count = static_cast<GLint>(buffer[i++]);
    for (GLint v = 0; v < count; ++v, i += 3) depths.push_back(buffer[i + 2]);
  }
  return depths;
}

TEST(FontOutlinesGl, ExtrudedGlyphsReachBackToMinusTheExtrusion) {
  requireGl();
  CompiledFont flat("Palatino Linotype", 0.0f);
  CompiledFont deep("Palatino Linotype", 0.5f);
  beginPlainDrawing(kSize, -0.2f, 1.0f, -0.3f, 0.9f);

  // The view maps eye z 0 to window depth 0.5 and eye z -0.5 to 0.75.
  std::vector<float> flatDepths = feedbackDepths(flat.base + 'A');
  ASSERT_FALSE(flatDepths.empty());
  for (float z : flatDepths) EXPECT_NEAR(z, 0.5f, 1e-5f);

  std::vector<float> deepDepths = feedbackDepths(deep.base + 'A');
  ASSERT_GT(deepDepths.size(), flatDepths.size());
  EXPECT_NEAR(*std::min_element(deepDepths.begin(), deepDepths.end()), 0.5f, 1e-5f);
  EXPECT_NEAR(*std::max_element(deepDepths.begin(), deepDepths.end()), 0.75f, 1e-5f);
  for (float z : deepDepths) {
    EXPECT_TRUE(std::abs(z - 0.5f) < 1e-5f || std::abs(z - 0.75f) < 1e-5f) << z;
  }
}

TEST(FontOutlinesGl, SideWallsFaceOutwardAndAreLitFromOutside) {
  requireGl();
  // Both outline conventions: P052 (PostScript contours) and the default face (TrueType).
  for (const char* face : {"Palatino Linotype", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(face ? face : "default face");
    CompiledFont font(face, 0.5f);
    // Look at the glyph from its right: the walls facing +x turn towards the viewer; with
    // back faces culled only correctly wound walls remain, and only outward normals are lit.
    beginPlainDrawing(kSize, -0.1f, 0.6f, -0.1f, 0.8f);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat towardsViewer[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    glCallList(font.base + 'I');
    std::vector<unsigned char> red = readRed();
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);

    // The I spans screen x 0..0.5 (its depth) and y 0..0.73 at most (its height).
    auto at = [&](float x, float y) {
      int px = static_cast<int>((x + 0.1f) / 0.7f * kSize), py = static_cast<int>((y + 0.1f) / 0.9f * kSize);
      return red[py * kSize + px];
    };
    EXPECT_GT(at(0.25f, 0.35f), 150);
    EXPECT_GT(at(0.1f, 0.6f), 150);
    EXPECT_EQ(at(0.25f, 0.75f), 0);
  }
}

TEST(FontOutlinesGl, MissingFaceStillFillsAllLists) {
  requireGl();
  testing::internal::CaptureStderr();
  CompiledFont font("Sillow Absent Face Gl", 0.0f);
  std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
  EXPECT_NE(warning.find("sillow: font face 'Sillow Absent Face Gl' not found; using '"), std::string::npos);
  EXPECT_GT(font.metrics['A'].blackBoxX, 0.3f);
  // Every list was compiled: each moves the model-view matrix by its glyph's advance.
  glMatrixMode(GL_MODELVIEW);
  for (int c = 0; c < 256; ++c) {
    glLoadIdentity();
    glCallList(font.base + c);
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_FLOAT_EQ(matrix[12], font.metrics[c].cellIncX) << c;
    if (c >= ' ' && c < 127) {
      EXPECT_GT(matrix[12], 0.0f) << c;
    }
  }
  glLoadIdentity();
}

}  // namespace
