#include <gtest/gtest.h>

#include "gpu/MatrixProbe.h"
#include "gpu/MatrixUniforms.h"
#include "gpu/ProgramRecord.h"
#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/UniformProbe.h"
#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"

namespace {

const char* kVertexSource = R"(
uniform mat4 modelMatrix, viewMatrix, projectionMatrix, modelViewMatrix, modelViewProjectionMatrix;
uniform mat4 inverseModelViewMatrix, inverseViewMatrix, inverseModelMatrix;
uniform mat3 normalMatrix;
void main() {
  vec4 p = gl_Vertex;
  gl_Position = modelMatrix * p + viewMatrix * p + projectionMatrix * p + modelViewMatrix * p
      + modelViewProjectionMatrix * p + inverseModelViewMatrix * p + inverseViewMatrix * p
      + inverseModelMatrix * p + vec4(normalMatrix * p.xyz, 0.0);
}
)";
const char* kFragmentSource = "void main() { gl_FragColor = vec4(1.0); }";

class MatrixUniformsTest : public MatrixContextTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensureGlContext());
    getUniform = uniformReader();
    ASSERT_NE(getUniform, nullptr);
    program = glCreateProgram();
    vertexShader = compileShaderText(GL_VERTEX_SHADER, kVertexSource);
    fragmentShader = compileShaderText(GL_FRAGMENT_SHADER, kFragmentSource);
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);
    glUseProgram(program);
    record.program = program;
    context.currentProgram = program;
    context.currentRecord = &record;
  }
  void TearDown() override {
    glUseProgram(0);
    glDeleteProgram(program);
  }

  int locate(BuiltinUniform which, const char* name) {
    return record.builtinLocations[which] = glGetUniformLocation(program, name);
  }
  // What the program holds, as the next draw sees it.
  Matrix4 read4(int location) {
    sendPendingMatrixUniforms();
    Matrix4 m;
    getUniform(program, location, m.m);
    return m;
  }

  PFNGLGETUNIFORMFVPROC getUniform = nullptr;
  GLuint program = 0, vertexShader = 0, fragmentShader = 0;
  ProgramRecord record;
};

TEST_F(MatrixUniformsTest, UploadsEveryPresentMatrixFromTheStacks) {
  const struct {
    BuiltinUniform which;
    const char* name;
  } names[] = {{kModelMatrix, "modelMatrix"},
               {kViewMatrix, "viewMatrix"},
               {kProjectionMatrix, "projectionMatrix"},
               {kNormalMatrix, "normalMatrix"},
               {kModelViewMatrix, "modelViewMatrix"},
               {kModelViewProjectionMatrix, "modelViewProjectionMatrix"},
               {kInverseModelViewMatrix, "inverseModelViewMatrix"},
               {kInverseViewMatrix, "inverseViewMatrix"},
               {kInverseModelMatrix, "inverseModelMatrix"}};
  for (const auto& n : names) ASSERT_NE(locate(n.which, n.name), -1) << n.name;

  Matrix4 p = matPerspective(60, 1.5f, 1, 100);
  Matrix4 v = matProduct(matRotationY(0.3f), matTranslation(0, -1, -8));
  Matrix4 m = matProduct(matProduct(matTranslation(2, 0, 1), matRotationX(0.8f)), matScale(3, 3, 3));
  context.stacks[kMatrixProjection][0] = p;
  context.stacks[kMatrixView][0] = v;
  context.stacks[kMatrixModel][0] = m;
  feedMatrixUniforms();

  Matrix4 mv = matProduct(v, m);
  expectMatrixEq(read4(record.builtinLocations[kModelMatrix]), m);
  expectMatrixEq(read4(record.builtinLocations[kViewMatrix]), v);
  expectMatrixEq(read4(record.builtinLocations[kProjectionMatrix]), p);
  expectMatrixEq(read4(record.builtinLocations[kModelViewMatrix]), mv);
  expectMatrixEq(read4(record.builtinLocations[kModelViewProjectionMatrix]), matProduct(p, mv));
  expectMatrixEq(read4(record.builtinLocations[kInverseModelViewMatrix]), matAffineInverse(mv));
  expectMatrixEq(read4(record.builtinLocations[kInverseViewMatrix]), matAffineInverse(v));
  expectMatrixEq(read4(record.builtinLocations[kInverseModelMatrix]), matAffineInverse(m));

  // The normal matrix is the transposed inverse's upper 3x3: for a rotation times a uniform
  // scale of 3 that is the rotation divided by 3.
  float normal[9];
  sendPendingMatrixUniforms();
  getUniform(program, record.builtinLocations[kNormalMatrix], normal);
  Matrix4 expected = matTranspose(matAffineInverse(mv));
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(normal[c * 3 + r], expected.m[c * 4 + r]) << r << "," << c;
      EXPECT_NEAR(normal[c * 3 + r], mv.m[c * 4 + r] / 9.0f, 1e-6f) << r << "," << c;
    }
}

TEST_F(MatrixUniformsTest, LeavesAbsentLocationsAndRecordlessContextsAlone) {
  int model = locate(kModelMatrix, "modelMatrix");
  int view = glGetUniformLocation(program, "viewMatrix");  // active, but not in the record
  Matrix4 sentinel = matScale(7, 7, 7);
  glUniformMatrix4fv(view, 1, GL_FALSE, sentinel.m);
  context.stacks[kMatrixModel][0] = matTranslation(1, 2, 3);
  context.stacks[kMatrixView][0] = matTranslation(4, 5, 6);
  feedMatrixUniforms();
  expectMatrixEq(read4(model), matTranslation(1, 2, 3));
  expectMatrixEq(read4(view), sentinel);

  context.currentRecord = nullptr;
  context.stacks[kMatrixModel][0] = matScale(2, 2, 2);
  feedMatrixUniforms();
  expectMatrixEq(read4(model), matTranslation(1, 2, 3));
}

// A spawn feeds the matrices once per copy with only the model changing: what the program
// already holds is not sent again, and a program linked anew (its uniforms back at zero) is
// sent everything.
TEST_F(MatrixUniformsTest, SendsWhatChangedAndEverythingAfterALink) {
  int model = locate(kModelMatrix, "modelMatrix");
  int view = locate(kViewMatrix, "viewMatrix");
  context.stacks[kMatrixView][0] = matTranslation(4, 5, 6);
  context.stacks[kMatrixModel][0] = matTranslation(1, 2, 3);
  feedMatrixUniforms();
  expectMatrixEq(read4(model), matTranslation(1, 2, 3));
  expectMatrixEq(read4(view), matTranslation(4, 5, 6));

  // Overwritten behind the record's back, the view stays so while the stacks' view does not change.
  Matrix4 sentinel = matScale(7, 7, 7);
  glUniformMatrix4fv(view, 1, GL_FALSE, sentinel.m);
  context.stacks[kMatrixModel][0] = matTranslation(-1, 0, 2);
  feedMatrixUniforms();
  expectMatrixEq(read4(model), matTranslation(-1, 0, 2));
  expectMatrixEq(read4(view), sentinel);
  context.stacks[kMatrixModel][0] = matTranslation(1, 2, 3);
  feedMatrixUniforms();
  expectMatrixEq(read4(model), matTranslation(1, 2, 3));

  linkProgram(record, vertexShader, fragmentShader);
  ASSERT_EQ(record.error, nullptr);
  program = record.program;
  glUseProgram(program);
  context.currentProgram = program;
  feedMatrixUniforms();
  expectMatrixEq(read4(record.builtinLocations[kModelMatrix]), matTranslation(1, 2, 3));
  expectMatrixEq(read4(record.builtinLocations[kViewMatrix]), matTranslation(4, 5, 6));
}

// Feeds are sent at the next call that uses the program: of several before one draw (a spawned
// copy, then the transforms under it) only the last goes up; a switch to another program first
// sends the one being left what it was fed; a display list compiled after a feed holds no
// uniform (it would send it again at every call).
TEST_F(MatrixUniformsTest, SendsTheLastFeedBeforeTheProgramIsUsed) {
  int model = locate(kModelMatrix, "modelMatrix");
  Matrix4 sentinel = matScale(7, 7, 7);
  glUniformMatrix4fv(model, 1, GL_FALSE, sentinel.m);
  int sends = 0;
  GlEntryPoints saved = gGl;
  static int* counter = nullptr;
  static const GlEntryPoints* original = nullptr;
  counter = &sends;
  original = &saved;
  gGl.glUniformMatrix4fv_ = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
    ++*counter;
    original->glUniformMatrix4fv_(l, n, t, v);
  };
  const Matrix4 steps[] = {matTranslation(1, 0, 0), matTranslation(1, 2, 0), matTranslation(1, 2, 3)};
  for (const Matrix4& m : steps) {
    context.stacks[kMatrixModel][0] = m;
    feedMatrixUniforms();
  }
  context.stacks[kMatrixModel][0] = matScale(2, 2, 2);  // a pop without a feed: not sent
  EXPECT_EQ(sends, 0);
  Matrix4 held;
  getUniform(program, model, held.m);
  expectMatrixEq(held, sentinel);

  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEndList();
  EXPECT_EQ(sends, 1);
  getUniform(program, model, held.m);
  expectMatrixEq(held, matTranslation(1, 2, 3));
  glUniformMatrix4fv(model, 1, GL_FALSE, sentinel.m);
  sends = 0;
  glCallList(list);
  getUniform(program, model, held.m);
  expectMatrixEq(held, sentinel);
  glDeleteLists(list, 1);

  // Fed, then left for no program: the program being left takes the feed.
  context.stacks[kMatrixModel][0] = matTranslation(4, 4, 4);
  feedMatrixUniforms();
  clearProgram();
  EXPECT_EQ(sends, 1);
  getUniform(program, model, held.m);
  expectMatrixEq(held, matTranslation(4, 4, 4));
  gGl = saved;
}

}  // namespace
