/*
 * Fills the buffers with a known colour and depth, evaluates a camera node over them and reads one
 * pixel back to learn which of the two it cleared. This repeats for four values of the camera's
 * fourth parameter.
 */
#include <gtest/gtest.h>

#include "factories/SceneNodeFactory.h"
#include "gpu/MatrixProbe.h"
#include "platform/GlEntryPoints.h"
#include "render/Cameras.h"
#include "support/GlTestContext.h"

namespace {

class CameraClearTest : public MatrixContextTest {};

TEST_F(CameraClearTest, ClearsTheBuffersItsParameterNames) {
  requireGl();
  struct Case {
    int clear;
    bool colourCleared, depthCleared;
  };
  // In these values bit 0 keeps the depth and bit 1 keeps the colour, so 1 clears colour alone and
  // 3 clears nothing.
  const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
  // glClear obeys the write masks, so a mask left off would look like a camera that did not clear.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (const Case& c : cases) {
    // Start from red with depth 0.5, then let the camera clear to blue with depth 1.
    glClearColor(1, 0, 0, 1);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 1, 1);
    glClearDepth(1.0);

    ZNode* camera = nodes.create(40);
    camera->params[0]->floatValue = 60;
    camera->params[1]->floatValue = 1;
    camera->params[2]->floatValue = 100;
    camera->params[3]->intValue = c.clear;
    camera->evaluate();

    unsigned char rgba[4] = {};
    float depth = -1;
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(rgba[2] == 255 && rgba[0] == 0, c.colourCleared) << "clear " << c.clear;
    EXPECT_NEAR(depth, c.depthCleared ? 1.0f : 0.5f, 1e-3f) << "clear " << c.clear;
  }
}

}  // namespace
