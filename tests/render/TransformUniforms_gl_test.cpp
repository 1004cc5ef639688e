// Cameras and transforms hand their matrices to the current program as they change them.

#include <gtest/gtest.h>
#include <vector>

#include "factories/SceneNodeFactory.h"
#include "gpu/MatrixProbe.h"
#include "gpu/MatrixUniforms.h"
#include "gpu/ProgramRecord.h"
#include "gpu/Programs.h"
#include "gpu/UniformProbe.h"
#include "platform/GlEntryPoints.h"
#include "render/ProgramNodes.h"
#include "support/GlTestContext.h"

namespace {

const char* kVertexSource = R"(
uniform mat4 modelMatrix, viewMatrix, projectionMatrix;
void main() { gl_Position = projectionMatrix * viewMatrix * modelMatrix * gl_Vertex; }
)";
const char* kFragmentSource = "void main() { gl_FragColor = vec4(1.0); }";

// What the program holds for the three matrices at one moment (as a draw there sees them).
struct Uploaded {
  Matrix4 model, view, projection;
};

// Makes one linked program current in GL and in the context, and fills its three matrix uniforms
// with a sentinel. Tests evaluate nodes and then read the program itself, so they see what was
// uploaded and not what the matrix stacks hold.
class TransformFeedTest : public MatrixContextTest {
 public:
  Uploaded uploaded() {
    // Matrix changes wait until a draw needs them, so they are flushed first; without this the
    // read would return the values of the previous upload.
    sendPendingMatrixUniforms();
    Uploaded u;
    getUniform(record.program, record.builtinLocations[kModelMatrix], u.model.m);
    getUniform(record.program, record.builtinLocations[kViewMatrix], u.view.m);
    getUniform(record.program, record.builtinLocations[kProjectionMatrix], u.projection.m);
    return u;
  }

 protected:
  void SetUp() override {
    requireGl();
    getUniform = uniformReader();
    ASSERT_NE(getUniform, nullptr);
    linkProgram(record, compileShaderText(GL_VERTEX_SHADER, kVertexSource), compileShaderText(GL_FRAGMENT_SHADER, kFragmentSource));
    ASSERT_EQ(record.error, nullptr);
    // A uniform the linker drops has location -1, where glGetUniformfv would fail and write
    // nothing.
    for (BuiltinUniform b : {kModelMatrix, kViewMatrix, kProjectionMatrix})
      ASSERT_NE(record.builtinLocations[b], -1) << b;
    glUseProgram(record.program);
    context.currentProgram = record.program;
    context.currentRecord = &record;
    // Known values in the program, so that a missing upload shows.
    for (BuiltinUniform b : {kModelMatrix, kViewMatrix, kProjectionMatrix})
      glUniformMatrix4fv(record.builtinLocations[b], 1, GL_FALSE, kSentinel.m);
  }
  void TearDown() override {
    glUseProgram(0);
    glDeleteProgram(record.program);
  }

  // A scale by 7 matches none of the matrices the nodes here produce, so a value that was not
  // replaced cannot pass for an upload.
  const Matrix4 kSentinel = matScale(7, 7, 7);
  PFNGLGETUNIFORMFVPROC getUniform = nullptr;
  ProgramRecord record;
};

// Reads the program's matrices when it is evaluated.
class UniformProbe : public ZNode {
 public:
  explicit UniformProbe(TransformFeedTest* test) : ZNode(1, 130, ""), test_(test) {}
  void evaluate() override { seen.push_back(test_->uploaded()); }
  std::vector<Uploaded> seen;

 private:
  TransformFeedTest* test_;
};

TEST_F(TransformFeedTest, TransformsUploadTheirModelMatrixBeforeTheirInputs) {
  struct Case {
    int type;
    float param;
    Matrix4 expected;
  };
  const Case cases[] = {
      {11, 3.0f, matTranslation(3, 0, 0)},
      {18, 0.5f, matScale(0.5f, 0.5f, 0.5f)},
      {17, 90.0f, matRotationZ(degreesToRadians(90.0f))},
  };
  // Both entries are written straight into the stacks. That the probe still finds this view in the
  // program shows that a transform's upload carries the view along with the model.
  context.stacks[kMatrixModel][0] = matTranslation(0, 1, 0);
  context.stacks[kMatrixView][0] = matTranslation(0, 0, -4);
  for (const Case& c : cases) {
    ZNode* node = nodes.create(c.type);
    node->params[0]->floatValue = c.param;
    UniformProbe below(this);
    attach(node, &below);
    node->evaluate();
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    ASSERT_EQ(below.seen.size(), 1u);
    // The node's matrix goes on the right of the one above it: for type 11, translation (0, 1, 0)
    // times translation (3, 0, 0) is translation (3, 1, 0).
    expectMatrixEq(below.seen[0].model, matProduct(matTranslation(0, 1, 0), c.expected));
    expectMatrixEq(below.seen[0].view, matTranslation(0, 0, -4));
    // Popping uploads nothing: the program keeps the inner matrix until the next change.
    expectMatrixEq(uploaded().model, below.seen[0].model);
  }
}

TEST_F(TransformFeedTest, LookAtUploadsItsViewAndCameraLeavesTheProgramAlone) {
  ZNode* camera = nodes.create(40);
  camera->params[0]->floatValue = 60;
  camera->params[1]->floatValue = 1;
  camera->params[2]->floatValue = 100;
  camera->params[3]->intValue = 3;
  ZNode* look = nodes.create(50);
  const float eye[3] = {1, 2, 10};
  for (int k = 0; k < 3; ++k) {
    look->params[0]->vectorValue[k] = eye[k];
    // The target shares x and y with the eye and has z = 0, so the view looks straight down -z and
    // is a pure translation by (-1, -2, -10).
    look->params[1]->vectorValue[k] = k == 2 ? 0.0f : eye[k];
  }
  look->params[2]->vectorValue[1] = 1;
  UniformProbe underCamera(this), underLook(this);
  // Input order matters: underCamera runs before the look-at node, when nothing has uploaded the
  // camera's matrices yet.
  attach(camera, &underCamera);
  attach(camera, look);
  attach(look, &underLook);
  camera->evaluate();

  ASSERT_EQ(underCamera.seen.size(), 1u);
  expectMatrixEq(underCamera.seen[0].projection, kSentinel);
  expectMatrixEq(underCamera.seen[0].view, kSentinel);

  ASSERT_EQ(underLook.seen.size(), 1u);
  expectMatrixEq(underLook.seen[0].projection, matPerspective(60, 1920.0f / 1080.0f, 1, 100));
  expectMatrixNear(underLook.seen[0].view, matTranslation(-1, -2, -10), 1e-6f);
  // No node here changes the model matrix, yet the sentinel is gone: the look-at node's upload
  // covers all three matrices.
  expectMatrixEq(underLook.seen[0].model, matIdentity());
}

}  // namespace
