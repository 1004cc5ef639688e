/*
 * Compiles a scene fixture from text, loads it through the GL shader backend and checks the
 * outcome both as data and as a drawn pixel. LoadedScene runs both steps in its constructor and
 * leaves the scene in the global gScene, where the test reaches nodes by column and row and
 * follows the links from shaders to program, material and effect. Shader logs and scene messages
 * from the load gather in one string, which has to stay empty.
 */
#include <string>

#include "contentc/SceneCompiler.h"
#include "contentc/TextFile.h"
#include "factories/SceneLoader.h"
#include "render/GlProgramFixture.h"
#include "render/GlShaderBackend.h"
#include "render/ZMaterial.h"
#include "texgen/ZPPEffect.h"

namespace {

using SceneOnGl = GlProgramTest;

std::string messages;
void collect(const char* text) {
  messages += text;
  messages += '\n';
}

// Compiles a scene fixture and loads it through the GL backend into a fresh scene.
class LoadedScene {
 public:
  explicit LoadedScene(const std::string& name) {
    const std::string path = std::string(SILLOW_TEST_DATA_DIR) + "/render/" + name;
    std::string text;
    readTextFile(path, &text);
    std::string error;
    compiled_ok = compileScene(text, path, std::string(SILLOW_TEST_DATA_DIR) + "/render", compiled, error);
    EXPECT_TRUE(compiled_ok) << error;
    // ASSERT macros cannot be used in a constructor, so the failure is kept in compiled_ok and the
    // test must check it before it calls at().
    if (!compiled_ok) return;
    messages.clear();
    auto* savedLog = gShaderLogMessage;
    auto* savedScene = gSceneMessage;
    gShaderLogMessage = collect;
    gSceneMessage = collect;
    gScene = new ZScene();
    GlShaderBackend backend;
    root = loadScene(compiled.packed(), backend);
    gShaderLogMessage = savedLog;
    gSceneMessage = savedScene;
  }
  ~LoadedScene() {
    destroyScene(gScene);
    gScene = nullptr;
  }
  // The cast is unchecked: T must be the class the fixture puts in that cell of page 0, as a wrong
  // one gives undefined behaviour and not null.
  template <typename T>
  T* at(int column, int row) const {
    return static_cast<T*>(gScene->pages[0]->cell(column, row));
  }

  bool compiled_ok = false;
  CompiledScene compiled;
  ZNode* root = nullptr;
};

TEST_F(SceneOnGl, LoadedMaterialDrawsWithItsProgramLibraryAndParameters) {
  LoadedScene scene("lit_material.scene");
  ASSERT_TRUE(scene.compiled_ok);
  EXPECT_EQ(messages, "") << "no compile log and no missing parameter";

  for (auto [column, row] : {std::pair{0, 0}, {1, 0}, {3, 0}}) {
    ZShader* shader = scene.at<ZShader>(column, row);
    EXPECT_NE(shader->shader, 0u) << column;
    EXPECT_EQ(shader->error, nullptr) << column;
  }
  EXPECT_EQ(scene.at<ZShader>(6, 0)->shader, 0u);

  ZProgramNode* program = scene.at<ZProgramNode>(0, 1);
  ASSERT_EQ(program->record.error, nullptr);
  EXPECT_EQ(program->record.uniformCount, 2);
  ZMaterial* material = scene.at<ZMaterial>(0, 2);
  EXPECT_EQ(material->program, program->record.program);
  ASSERT_EQ(material->paramCount, 5);

  // The effect definition shares the operator vertex shader and feeds the operator's parameters.
  ZCreatePPEffect* definition = scene.at<ZCreatePPEffect>(3, 1);
  ASSERT_EQ(definition->record.error, nullptr);
  EXPECT_EQ(definition->record.vertexShader, scene.at<ZShader>(0, 0)->shader);
  EXPECT_EQ(definition->record.fragmentShader, scene.at<ZShader>(3, 0)->shader);
  ZPPEffect* effect = scene.at<ZPPEffect>(3, 2);
  EXPECT_EQ(effect->record, &definition->record);
  ASSERT_EQ(effect->paramCount, 1);
  EXPECT_FLOAT_EQ(effect->params[0]->floatValue, 0.25f);

  // Drawn after the material: colour 0.2 0.4 0.6 times 1.5 times the library's 0.5, opaque.
  glViewport(0, 0, 256, 256);
  // White differs from the expected colour in all three channels, so a quad that is not drawn
  // fails the check.
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  material->evaluate();
  EXPECT_EQ(rc()->currentMaterial, material);
  EXPECT_EQ(rc()->blendMode, kBlendOpaque);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  unsigned char pixel[4] = {};
  glReadPixels(100, 100, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  // Red is 0.2 * 1.5 * 0.5 = 0.15, about 38 of 255; the tolerance of 2 allows for rounding to
  // bytes.
  EXPECT_NEAR(pixel[0], 0.15 * 255, 2);
  EXPECT_NEAR(pixel[1], 0.30 * 255, 2);
  EXPECT_NEAR(pixel[2], 0.45 * 255, 2);
  resetRenderState();
}

}  // namespace
