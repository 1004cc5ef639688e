/*
 * Checks how a text node sets up its font and moves the model matrix from glyph to glyph. The
 * helpers build the chain it needs: a linked program, a material over it, and a text with that
 * material as its input. Precalc builds the font from the parameters, and evaluation applies the
 * material and draws the glyphs. To see the matrices on their way to GL, one test swaps the upload
 * entry in the global GL table for a recorder.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "gpu/MatrixProbe.h"
#include "gpu/MatrixStack.h"
#include "gpu/MatrixUniforms.h"
#include "render/GlProgramFixture.h"
#include "render/ProgramNodes.h"
#include "render/ZMaterial.h"
#include "render/ZText.h"

namespace {

using TextGl = GlProgramTest;

constexpr const char* kModelMatrixVertexShader = R"(
uniform mat4 modelMatrix;
void main() { gl_Position = modelMatrix * gl_Vertex; }
)";

ZProgramNode* modelMatrixProgram(OwnedNodes& nodes) {
  ZProgramNode* program = nodes.keep(new ZProgramNode());
  setInputs(program, {compiledShader(nodes, 31, kModelMatrixVertexShader),
                      compiledShader(nodes, 32, "void main() { gl_FragColor = vec4(1.0); }")});
  linkProgramNode(program);
  return program;
}

ZMaterial* materialOver(OwnedNodes& nodes, ZProgramNode* program) {
  ZMaterial* material = nodes.keep(new ZMaterial());
  // The material's parameters are built from the program's record, so the program has to be linked
  // before this helper is called.
  rebuildParameters(material, program->record, 3);
  setInputs(material, {program});
  return material;
}

ZText* textNode(OwnedNodes& nodes, const char* text, float spacing, ZNode* material) {
  ZText* node = nodes.keep(new ZText());
  std::strcpy(node->params[0]->text, text);
  node->params[1]->intValue = 8;
  node->params[6]->floatValue = spacing;
  setInputs(node, {material});
  return node;
}

// Records every matrix uploaded to one uniform location while it lives.
class MatrixUploads {
 public:
  explicit MatrixUploads(int location) {
    // The whole table is copied so that the destructor can put it back, and original_ points into
    // this copy. The object must therefore stay where it is while the recorder is installed.
    saved_ = gGl;
    original_ = &saved_;
    location_ = location;
    // The list is static and would otherwise still hold the matrices of the previous recorder.
    seen_.clear();
    // The table holds plain function pointers, so the lambda cannot capture and works through
    // static members. This allows one recorder at a time. Calls for other locations are passed on
    // without being recorded.
    gGl.glUniformMatrix4fv_ = [](GLint l, GLsizei n, GLboolean t, const GLfloat* v) {
      if (l == location_) seen_.push_back(*reinterpret_cast<const Matrix4*>(v));
      original_->glUniformMatrix4fv_(l, n, t, v);
    };
  }
  ~MatrixUploads() { gGl = saved_; }
  const std::vector<Matrix4>& seen() const { return seen_; }

 private:
  GlEntryPoints saved_;
  static inline const GlEntryPoints* original_ = nullptr;
  static inline int location_ = -1;
  static inline std::vector<Matrix4> seen_;
};

TEST_F(TextGl, EmptyTextPushesAndPopsTheModelStackOnlyWithAMaterial) {
  for (bool withMaterial : {false, true}) {
    SCOPED_TRACE(withMaterial ? "material" : "program instead of a material");
    resetRenderState();
    ZProgramNode* program = modelMatrixProgram(nodes);
    ZText* text = textNode(nodes, "", 0.0f, withMaterial ? static_cast<ZNode*>(materialOver(nodes, program)) : program);
    const Matrix4 top = matTranslation(1, 2, 3);
    // Entry 1 lies just above the top, so a push overwrites it. If the sentinel is still there
    // afterwards, no push took place.
    const Matrix4 sentinel = matScale(5, 5, 5);
    rc()->stacks[kMatrixModel][0] = top;
    rc()->stacks[kMatrixModel][1] = sentinel;
    // Starting in projection mode makes the switch to the model stack visible; without a material
    // the mode has to stay as it is.
    matrixSelect(kMatrixProjection);

    text->evaluate();
    EXPECT_FALSE(text->dirty) << "the font is built before the material is looked at";
    EXPECT_EQ(rc()->depth[kMatrixModel], 0);
    // A push copies the top into the entry above it; the pop leaves the copy there.
    expectMatrixEq(rc()->stacks[kMatrixModel][1], withMaterial ? top : sentinel);
    EXPECT_EQ(rc()->matrixMode, withMaterial ? kMatrixModel : kMatrixProjection);
  }
}

TEST_F(TextGl, SpacingMovesEveryLaterGlyphFurtherAlongX) {
  const char* kText = "AVa.W";
  const int glyphs = static_cast<int>(std::strlen(kText));
  ZProgramNode* program = modelMatrixProgram(nodes);
  const int location = glGetUniformLocation(program->record.program, "modelMatrix");
  ASSERT_NE(location, -1);

  std::vector<Matrix4> fed[2];
  const float spacings[2] = {0.0f, 0.1f};
  const platform::GlyphMetrics* metrics = nullptr;
  for (int s = 0; s < 2; ++s) {
    ZText* text = textNode(nodes, kText, spacings[s], materialOver(nodes, program));
    // Precalc creates the font, which the checks below read before the text is evaluated.
    text->precalc();
    EXPECT_EQ(text->font->spacing, spacings[s]);
    EXPECT_EQ(text->font->face, 8);
    metrics = text->font->glyphMetrics;
    resetRenderState();
    // Installed after precalc and the state reset, so it records the uploads of the evaluation and
    // the flush after it, nothing earlier.
    MatrixUploads uploads(location);
    text->evaluate();
    sendPendingMatrixUniforms();  // the advance after the last glyph goes with the next draw
    fed[s] = uploads.seen();
    // The material's application feeds the matrices once, then each glyph's advance.
    ASSERT_EQ(fed[s].size(), static_cast<size_t>(glyphs + 1));
    expectMatrixEq(fed[s][0], matIdentity());
  }

  float x = 0.0f;
  for (int i = 0; i < glyphs; ++i) {
    // The cast keeps a character above 127 from becoming a negative index where char is signed.
    const platform::GlyphMetrics& glyph = metrics[static_cast<unsigned char>(kText[i])];
    x += glyph.cellIncX;
    SCOPED_TRACE(testing::Message() << "after glyph " << i);
    EXPECT_NEAR(fed[0][i + 1].m[12], x, 1e-5f);
    // Spacing adds up once per glyph: after the third glyph (i = 2) the text is 0.3 further along
    // than without spacing.
    EXPECT_NEAR(fed[1][i + 1].m[12], x + 0.1f * static_cast<float>(i + 1), 1e-5f);
    EXPECT_EQ(fed[1][i + 1].m[13], fed[0][i + 1].m[13]);
  }
}

TEST_F(TextGl, FontTakesFaceExtrusionWeightItalicAndSpacingFromTheParameters) {
  // The 7 shows that any nonzero value counts as italic, not just 1.
  for (int italic : {0, 1, 7}) {
    // No material is needed, as the test stops after precalc and draws nothing.
    ZText* text = textNode(nodes, "x", 0.25f, nullptr);
    text->params[1]->intValue = 3;
    text->params[2]->intValue = 99;  // not used
    text->params[3]->floatValue = 0.2f;
    text->params[4]->intValue = 700;
    text->params[5]->intValue = italic;
    text->precalc();
    EXPECT_EQ(text->font->face, 3);
    EXPECT_EQ(text->font->extrusion, 0.2f);
    EXPECT_EQ(text->font->weight, 700);
    EXPECT_EQ(text->font->italic, italic != 0);
    EXPECT_EQ(text->font->spacing, 0.25f);
  }
}

}  // namespace
