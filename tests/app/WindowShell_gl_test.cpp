/*
 * Calls resizeWindow on a real GL context and reads the result back from the shell's state and
 * from the fixed-function matrices, for two common sizes and a window of height zero.
 */
#include <gtest/gtest.h>
#include <cmath>

#include "app/WindowShell.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"

namespace {

TEST(Resize, StoresTheReportedSizeAndSetsViewportAndPerspectiveForAtLeastHeightOne) {
  requireGl();
  struct Case {
    int width, height;
    int viewportHeight;
  };
  // The last case keeps 0 as the stored height but expects 1 in the viewport, which also keeps the
  // aspect finite: 300 / 1 = 300.
  const Case cases[] = {{640, 480, 480}, {1920, 1080, 1080}, {300, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    glMatrixMode(GL_MODELVIEW);
    // Dirties the model-view matrix, so the identity check at the end passes only if resizeWindow
    // resets it.
    glTranslatef(1.0f, 2.0f, 3.0f);
    resizeWindow(c.width, c.height);
    EXPECT_EQ(gShell.windowWidth, c.width);
    EXPECT_EQ(gShell.windowHeight, c.height);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.viewportHeight);

    // 45° vertical field of view, near 0.1f, far 100.
    const double aspect = static_cast<double>(static_cast<float>(c.width) / static_cast<float>(c.viewportHeight));
    const double f = 1.0 / std::tan(45.0 / 2.0 * M_PI / 180.0);
    const double zNear = 0.1f, zFar = 100.0;
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // At 640 x 480 the aspect is 1.3333 and f is 2.4142, so this element is about 1.8107.
    EXPECT_NEAR(projection[0], f / aspect, 1e-5);
    EXPECT_NEAR(projection[5], f, 1e-5);
    EXPECT_NEAR(projection[10], (zFar + zNear) / (zNear - zFar), 1e-5);
    EXPECT_NEAR(projection[11], -1.0, 1e-6);
    EXPECT_NEAR(projection[14], 2.0 * zFar * zNear / (zNear - zFar), 1e-5);
    EXPECT_EQ(projection[15], 0.0f);

    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelView[i], i % 5 == 0 ? 1.0f : 0.0f) << "model-view element " << i;
  }
}

}  // namespace
