/*
 * Builds small node trees with MatrixProbe leaves, which record the matrices in force when they
 * are evaluated, and compares those with the expected ones. Tests first set up the shared context,
 * then evaluate the tree's root, and afterwards read the probe's snapshots. Several also look at
 * the context again, because a node must take back what it pushed for its children.
 */
#include <gtest/gtest.h>

#include "factories/SceneNodeFactory.h"
#include "gpu/MatrixProbe.h"
#include "gpu/RenderTarget.h"
#include "render/Cameras.h"

namespace {

class CameraTest : public MatrixContextTest {
 protected:
  // A camera that clears nothing, so no GL is needed.
  ZNode* camera(float fovy, float zNear, float zFar) {
    ZNode* c = nodes.create(40);
    c->params[0]->floatValue = fovy;
    c->params[1]->floatValue = zNear;
    c->params[2]->floatValue = zFar;
    c->params[3]->intValue = 3;
    return c;
  }
  // Meant for after evaluate: a push without its pop, or another matrix mode left selected, shows
  // up here.
  void expectStacksAtBase() {
    for (int s = 0; s < 3; ++s) EXPECT_EQ(context.depth[s], 0) << s;
    EXPECT_EQ(context.matrixMode, kMatrixModel);
  }
};

TEST_F(CameraTest, UsesTheScreenAspectAndFreshViewAndModel) {
  // The view measures 800 by 400, which gives the aspect of 2 expected below.
  context.viewLeft = 100;
  context.viewRight = 900;
  context.viewBottom = 50;
  context.viewTop = 450;
  // The base matrices differ from identity, so a camera that passed them on to its children would
  // be noticed.
  context.stacks[kMatrixView][0] = matTranslation(1, 2, 3);
  context.stacks[kMatrixModel][0] = matScale(2, 2, 2);
  ZNode* cam = camera(60, 1, 100);
  MatrixProbe probe;
  attach(cam, &probe);
  cam->evaluate();

  const MatrixSnapshot& s = probe.seen.at(0);
  expectMatrixEq(s.projection, matPerspective(60, 2.0f, 1, 100));
  expectMatrixEq(s.view, matIdentity());
  expectMatrixEq(s.model, matIdentity());
  // While the children run, each of the three stacks is one push deep.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.depth[i], 1);
  expectStacksAtBase();
  // The base view survives underneath the pushed one.
  expectMatrixEq(currentView(), matTranslation(1, 2, 3));
}

TEST_F(CameraTest, InsideARenderTargetUsesTheTargetAspect) {
  RenderTarget target;
  target.config.width = 320;
  target.config.height = 180;
  // The current target sits at the index given by targetDepth, so the two are set together.
  context.targetStack[1] = &target;
  context.targetDepth = 1;
  ZNode* cam = camera(45, 0.5f, 50);
  MatrixProbe probe;
  attach(cam, &probe);
  cam->evaluate();
  expectMatrixEq(probe.seen.at(0).projection, matPerspective(45, 320.0f / 180.0f, 0.5f, 50));
}

TEST_F(CameraTest, NestedCameraRestoresTheOuterMatricesForLaterSiblings) {
  ZNode* outer = camera(60, 1, 100);
  ZNode* inner = camera(20, 2, 10);
  ZNode* move = nodes.create(13);
  // Moves the children by -5 along z, as the model expected at after shows.
  move->params[0]->floatValue = -5;
  MatrixProbe insideInner, before, after;
  attach(outer, move);
  // The order of attachment matters: before, inner and after are siblings evaluated in turn, so
  // after sees whatever inner leaves behind.
  attach(move, &before);
  attach(move, inner);
  attach(move, &after);
  attach(inner, &insideInner);
  outer->evaluate();

  expectMatrixEq(insideInner.seen.at(0).projection, matPerspective(20, 1920.0f / 1080.0f, 2, 10));
  // The inner camera starts from a fresh model, without the -5 of the node above it.
  expectMatrixEq(insideInner.seen[0].model, matIdentity());
  // One level comes from the outer camera and one from the inner.
  EXPECT_EQ(insideInner.seen[0].depth[kMatrixProjection], 2);
  const MatrixSnapshot& b = before.seen.at(0);
  const MatrixSnapshot& a = after.seen.at(0);
  expectMatrixEq(a.projection, b.projection);
  expectMatrixEq(a.view, b.view);
  expectMatrixEq(a.model, matTranslation(0, 0, -5));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.depth[i], b.depth[i]);
  EXPECT_EQ(a.mode, kMatrixModel);
  expectStacksAtBase();
}

TEST_F(CameraTest, LookAtReplacesOnlyTheView) {
  // Recognisable projection and model matrices show whether the node touches more than the view.
  context.stacks[kMatrixProjection][0] = matScale(3, 3, 3);
  context.stacks[kMatrixModel][0] = matTranslation(0, 1, 0);
  ZNode* look = nodes.create(50);
  const float eye[4] = {1, 2, 10, 0}, center[4] = {1, 2, 0, 0}, up[4] = {0, 1, 0, 0};
  for (int k = 0; k < 4; ++k) {
    look->params[0]->vectorValue[k] = eye[k];
    look->params[1]->vectorValue[k] = center[k];
    look->params[2]->vectorValue[k] = up[k];
  }
  MatrixProbe probe;
  attach(look, &probe);
  // Starting in projection mode makes the node select the view stack itself; if it relied on the
  // current mode, it would change the projection.
  matrixSelect(kMatrixProjection);
  look->evaluate();

  const MatrixSnapshot& s = probe.seen.at(0);
  // Straight down -z from (1, 2, 10): the view only moves the eye to the origin.
  expectMatrixNear(s.view, matTranslation(-1, -2, -10), 1e-6f);
  expectMatrixEq(s.projection, matScale(3, 3, 3));
  expectMatrixEq(s.model, matTranslation(0, 1, 0));
  EXPECT_EQ(s.depth[kMatrixView], 1);
  EXPECT_EQ(context.depth[kMatrixView], 0);
  expectMatrixEq(currentView(), matIdentity());
}

// A scalar source whose value the test changes between frames.
class ValueNode : public ZNode {
 public:
  // The value sits directly in the node's output, where a test can overwrite it between
  // evaluations.
  explicit ValueNode(float v) : ZNode(6, 90, "", kOutputScalar) { out.scalar = v; }
};

TEST_F(CameraTest, LookAtEyeDrivenByATupleFollowsItsScalars) {
  ValueNode time(0), y(2), z(10);
  ZNode* tuple = nodes.create(75);
  // The order of attachment sets the components: time becomes x, 2 becomes y and 10 becomes z.
  attach(tuple, &time);
  attach(tuple, &y);
  attach(tuple, &z);
  ZNode* function = nodes.create(1);
  attach(function, tuple);
  ZNode* look = nodes.create(50);
  // The driver supplies the eye, so this parameter's own vectorValue is left unset.
  look->params[0]->driver = function;
  look->params[1]->vectorValue[2] = -1000;  // far down -z, so the direction barely changes
  look->params[2]->vectorValue[1] = 1;
  MatrixProbe probe;
  attach(look, &probe);

  // The same tree is evaluated again for each time, so an eye kept from the first pass would fail.
  // At 1.5 the eye is (1.5, 2, 10), and its own view must carry that point to the origin. The
  // newest snapshot is the last one in seen.
  for (float t : {0.0f, 1.5f, 3.0f}) {
    time.out.scalar = t;
    look->evaluate();
    Vec4 eyeInView = applyToPoint(probe.seen.back().view, t, 2, 10);
    EXPECT_NEAR(eyeInView.x, 0.0f, 1e-4f) << t;
    EXPECT_NEAR(eyeInView.y, 0.0f, 1e-4f) << t;
    EXPECT_NEAR(eyeInView.z, 0.0f, 1e-4f) << t;
  }
}

}  // namespace
