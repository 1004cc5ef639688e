/*
 * Loads compiled scenes through loadScene with a backend that links without GL, then checks the
 * node graph left in the global gScene: inputs, functions, parameter values, drivers and linked
 * records. A test that needs uniforms fills the backend's tables before load(), because linking
 * reads them during the load. load() takes either a fixture's name or compiled arrays the test has
 * altered, and replaces the scene before it. Nodes are then looked up by page, column and row, so
 * the expected values are tied to the layout of the fixture scenes.
 */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "factories/FakeShaderBackend.h"
#include "factories/SceneLoader.h"
#include "render/ShaderBackend.h"
#include "render/Shaders.h"
#include "render/ZMaterial.h"
#include "scene/SceneFixtures.h"
#include "texgen/ZPPEffect.h"

namespace {

// At namespace scope because gSceneMessage is a plain function pointer: the lambda that fills this
// list cannot capture the test object.
std::vector<std::string> gMessages;

class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages.clear();
    savedMessage_ = gSceneMessage;
    gSceneMessage = [](const char* text) { gMessages.push_back(text); };
  }
  // Runs before the test object's members are destroyed, so the scene goes while compiled_ and
  // backend still exist. Clearing gScene matters because the next test's first load() passes it to
  // destroyScene again.
  void TearDown() override {
    gSceneMessage = savedMessage_;
    destroyScene(gScene);
    gScene = nullptr;
  }

  void load(const std::string& fixture) { load(compileSceneFixture(fixture)); }
  // Keeps its own copy of the arrays and packs that one, since the argument may be a temporary, as
  // it is in the overload above. root is null when the scene gives no root node.
  void load(const CompiledScene& scene) {
    compiled_ = scene;
    destroyScene(gScene);
    gScene = nullptr;
    root = loadScene(compiled_.packed(), backend);
  }
  // The page must exist, as its pointer is not checked; a cell without a node gives null.
  static ZNode* at(int page, int x, int y) { return gScene->pages[page]->cell(x, y); }
  // Null for an empty cell as well as for an index past the node's parameters, so a test can
  // assert on one pointer.
  static ZParam* param(int page, int x, int y, int index) {
    ZNode* n = at(page, x, y);
    return n && index < n->paramCount ? n->params[index] : nullptr;
  }

  ZNode* root = nullptr;
  FakeShaderBackend backend;

 private:
  CompiledScene compiled_;
  void (*savedMessage_)(const char*) = nullptr;
};

TEST_F(SceneLoaderTest, CallsAndPassesResolveThroughTheirFunctions) {
  load("links.scene");
  ZNode* one = at(0, 0, 0);
  // A call that names no function still loads; only its function pointer stays null.
  EXPECT_EQ(param(0, 2, 0, 0)->function, nullptr);
  EXPECT_EQ(param(0, 3, 0, 0)->function, at(0, 0, 1));
  EXPECT_EQ(param(0, 7, 2, 0)->function, at(0, 7, 1));

  // The call without a function gives nothing; the pass in row 0 has no input.
  ZNode* branch = at(0, 2, 1);
  ASSERT_EQ(branch->inputCount, 1);
  EXPECT_EQ(branch->inputs[0], one);

  // A pass chain and a call of a function whose first input is another call.
  ZNode* add = at(0, 6, 3);
  ASSERT_EQ(add->inputCount, 2);
  EXPECT_EQ(add->inputs[0], at(0, 6, 0));
  EXPECT_EQ(add->inputs[1], one);
  EXPECT_EQ(root, nullptr);
  // Nine pages are indices 0 to 8. The slot after the last can still be read and holds null.
  EXPECT_EQ(gScene->pageCount, 9);
  EXPECT_NE(gScene->pages[8], nullptr);
  EXPECT_EQ(gScene->pages[9], nullptr);
}

// Value, driver and scale are stored apart: the third parameter in column 0 keeps -4 although it
// is driven with scale -1. A parameter without a driver has scale 1, and the scale stored for the
// next driven one must not be used up on it.
TEST_F(SceneLoaderTest, DriverScalesFollowOnlyNonZeroReferences) {
  load("drivers.scene");
  ZNode* two = at(0, 0, 1);
  ZNode* three = at(0, 1, 1);
  const struct {
    int x, index;
    float value;
    ZNode* driver;
    float scale;
  } cases[] = {
      {0, 0, 1.0f, two, 0.5f},   {0, 1, 2.0f, nullptr, 1.0f}, {0, 2, -4.0f, three, -1.0f},
      {1, 0, 3.0f, three, 0.5f}, {1, 1, 7.0f, nullptr, 1.0f}, {1, 2, 1.5f, two, 1.0f},
  };
  for (const auto& c : cases) {
    ZParam* p = param(0, c.x, 3, c.index);
    ASSERT_NE(p, nullptr);
    // The kind decides which field holds the value; integers are converted so that one table
    // serves both.
    float value = p->kind == kParamFloat ? p->floatValue : static_cast<float>(p->intValue);
    EXPECT_EQ(value, c.value) << c.x << "/" << c.index;
    EXPECT_EQ(p->driver, c.driver) << c.x << "/" << c.index;
    EXPECT_EQ(p->driverScale, c.scale) << c.x << "/" << c.index;
  }
}

TEST_F(SceneLoaderTest, MaterialTakesOwnValuesThenUniformsByEditorName) {
  // The linked program reports its uniforms in another order than the editor names.
  backend.programUniforms["lit\n"] = {"fScale", "cColor"};
  load("material.scene");
  auto* material = static_cast<ZMaterial*>(at(0, 0, 2));
  auto* program = static_cast<ZProgramNode*>(at(0, 0, 1));
  // Two orders meet here. Stored values follow the editor names, cColor then fScale, while the
  // material's parameters follow the linked uniforms. After the material's own three, fScale is
  // therefore parameter 3 and cColor parameter 4, and values have to be matched by name.
  EXPECT_EQ(program->record.parameterNames, (std::vector<std::string>{"cColor", "fScale"}));
  EXPECT_EQ(material->program, program->record.program);
  ASSERT_EQ(material->paramCount, 5);
  // The material's own parameters come first and read 3, 2, 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(material->params[i]->intValue, 3 - i);
  ZParam* scale = material->params[3];
  ZParam* color = material->params[4];
  EXPECT_EQ(scale->kind, kParamFloat);
  EXPECT_EQ(scale->floatValue, 2.5f);
  EXPECT_EQ(scale->driver, at(0, 4, 1));
  EXPECT_EQ(scale->driverScale, 0.5f);
  EXPECT_EQ(color->kind, kParamColor);
  const float expected[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(color->vectorValue[k], expected[k]);
  EXPECT_EQ(color->driver, nullptr);
  EXPECT_TRUE(gMessages.empty());
  // Shaders are compiled in iterator order before any program is linked.
  ASSERT_EQ(backend.compiled.size(), 2u);
  EXPECT_EQ(backend.compiled[0], at(0, 0, 0));
  EXPECT_EQ(backend.compiled[1]->source, std::string("lit\n"));
}

// With fScale linked twice the material has 3 + 3 parameters. The stored 2.5 and its driver go to
// the last one, index 5; the first, index 3, stays at 0 without a driver, and nothing is reported.
TEST_F(SceneLoaderTest, EditorNameTakesTheLastUniformOfThatName) {
  backend.programUniforms["lit\n"] = {"fScale", "cColor", "fScale"};
  load("material.scene");
  ZNode* material = at(0, 0, 2);
  ASSERT_EQ(material->paramCount, 6);
  EXPECT_EQ(material->params[3]->floatValue, 0.0f);
  EXPECT_EQ(material->params[3]->driver, nullptr);
  EXPECT_EQ(material->params[4]->vectorValue[3], 0.4f);
  EXPECT_EQ(material->params[5]->floatValue, 2.5f);
  EXPECT_EQ(material->params[5]->driver, at(0, 4, 1));
  EXPECT_TRUE(gMessages.empty());
}

// Values of all nodes come from shared arrays read in sequence. A name the program lacks must
// still use up its value and driver, or the second material and the camera after it would read
// values shifted by one.
TEST_F(SceneLoaderTest, MissingUniformIsReportedOncePerNameAndItsValueTakenUnused) {
  backend.programUniforms["lit with light\n"] = {"cColor", "vLight"};
  load("missing_uniform.scene");
  // The text names neither parameter nor node, so only the number of messages can be checked.
  EXPECT_EQ(gMessages, std::vector<std::string>(4, "A parameter was missing from the shader program."));
  const float vectors[2][3] = {{1, 2, 3}, {4, 5, 6}};
  const float colors[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  for (int m = 0; m < 2; ++m) {
    ZNode* material = at(0, m, 2);
    ASSERT_EQ(material->paramCount, 5);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(material->params[3]->vectorValue[k], colors[m][k]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(material->params[4]->vectorValue[k], vectors[m][k]);
  }
  // Loaded from what follows the materials' values: its numbers are right and free of drivers only
  // if the unused ones were passed over.
  ZNode* camera = at(0, 2, 2);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->params[0]->floatValue, 50.0f);
  EXPECT_EQ(camera->params[1]->floatValue, 0.5f);
  EXPECT_EQ(camera->params[2]->floatValue, 90.0f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(camera->params[k]->driver, nullptr);
}

TEST_F(SceneLoaderTest, EffectDefinitionsComeFirstAndOperatorsTakeTheirUniforms) {
  // Handed out in link order: the first definition linked gets fRadius, the second the two
  // operation uniforms.
  backend.effectUniforms = {{"fRadius"}, {"iColorOp", "iAlphaOp"}};
  load("effects.scene");
  // Page 1 holds only definitions and a function: all of it exists.
  auto* circle = static_cast<ZCreatePPEffect*>(at(1, 0, 0));
  auto* mix = static_cast<ZCreatePPEffect*>(at(1, 1, 0));
  ZNode* half = at(1, 3, 1);
  ASSERT_NE(half, nullptr);
  EXPECT_STREQ(circle->params[0]->text, "CircleGen");
  EXPECT_STREQ(mix->params[0]->text, "Mix");
  EXPECT_EQ(mix->record.parameterNames, (std::vector<std::string>{"iAlphaOp", "iColorOp"}));
  EXPECT_EQ(backend.vertexSources, (std::vector<ZNode*>{at(0, 0, 1), at(0, 0, 1)}));

  auto* generator = static_cast<ZPPEffect*>(at(8, 1, 38));
  // The operator points at its definition's own record, not at a copy, so the definition has to
  // live as long as the operator uses it.
  EXPECT_EQ(generator->record, &circle->record);
  EXPECT_EQ(generator->rebuiltForProgram, circle->record.program);
  ASSERT_EQ(generator->paramCount, 1);
  EXPECT_EQ(generator->params[0]->floatValue, 0.25f);
  EXPECT_EQ(generator->params[0]->driver, half);
  EXPECT_EQ(generator->params[0]->driverScale, 2.0f);
  EXPECT_EQ(paramFloat(generator, 0), 0.25f);  // the driver's function has no input

  const struct {
    int x, y, colorOp, alphaOp;
  } mixes[] = {{2, 38, 2, 1}, {1, 39, 0, 3}};
  for (const auto& m : mixes) {
    auto* node = static_cast<ZPPEffect*>(at(8, m.x, m.y));
    EXPECT_EQ(node->record, &mix->record);
    ASSERT_EQ(node->paramCount, 2);
    // Parameters stand in the linked order, iColorOp first, although the editor names list
    // iAlphaOp first.
    EXPECT_EQ(node->params[0]->intValue, m.colorOp);
    EXPECT_EQ(node->params[1]->intValue, m.alphaOp);
  }
  EXPECT_EQ(root, at(8, 1, 40));
  EXPECT_EQ(root->typeId, 42);
  EXPECT_EQ(root->params[0]->intValue, 136);
}

// Arrays the compiler never writes: the loader neither writes outside its pages nor reads
// past an array or a parameter list.
TEST_F(SceneLoaderTest, RecordOutsideThePageIsSkipped) {
  CompiledScene scene = compileSceneFixture("effects.scene");
  scene.sceneNodeRecords[2] = 200;  // the vertex shader's column
  load(scene);
  EXPECT_EQ(at(0, 0, 0), nullptr);
  // The node below has lost its input with the skipped shader, while the root is still found where
  // it was: one bad record does not disturb the reading of later ones.
  EXPECT_EQ(at(0, 0, 1)->inputCount, 0);
  EXPECT_EQ(root, at(8, 1, 40));
}

TEST_F(SceneLoaderTest, EffectReferenceBeyondTheDefinitionsGivesNoProgram) {
  CompiledScene scene = compileSceneFixture("effects.scene");
  // The scene links two definitions, so 9 is past the end.
  scene.effectRefs[0] = 9;
  load(scene);
  auto* generator = static_cast<ZPPEffect*>(at(8, 1, 38));
  EXPECT_EQ(generator->record, nullptr);
  EXPECT_EQ(generator->paramCount, 0);
}

// An operator type past 181 keeps no uniform parameters, but it still takes the values stored
// for its editor names, so every later node reads its own.
TEST_F(SceneLoaderTest, OperatorTypeWithoutRebuiltParametersStillTakesItsUniformValues) {
  // The table's key is the fragment shader's full source, hence the fixture file's text.
  backend.programUniforms[readSceneFixture("shaders/lit.frag")] = {"cColor", "fScale", "iSteps", "vLight"};
  backend.effectUniforms = {{"iTopLayer"}};
  load(compileSceneFixture("everything.scene"));
  ZNode* plain = at(6, 0, 3);
  ZNode* other = at(6, 1, 3);
  ASSERT_EQ(plain->paramCount, 1);
  EXPECT_EQ(plain->params[0]->intValue, 1);
  EXPECT_EQ(other->typeId, 200);
  EXPECT_EQ(other->paramCount, 0);
  EXPECT_TRUE(gMessages.empty());

  ZParam* scale = param(7, 0, 0, 0);
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->floatValue, 2.0f);
  EXPECT_EQ(scale->driver, at(0, 3, 1));  // "light", not the operator's "wave"
  EXPECT_EQ(scale->driverScale, 0.25f);
  // Checks the integer values in the same way as the floats and drivers above.
  ZParam* columns = param(7, 1, 0, 0);
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->intValue, 5);
}

// Only the cleared arrays run dry: the material's own integers still load. A driver reference read
// as zero means no driver.
TEST_F(SceneLoaderTest, ExhaustedArraysReadZeros) {
  backend.programUniforms["lit\n"] = {"cColor", "fScale"};
  CompiledScene scene = compileSceneFixture("material.scene");
  scene.floatValues.clear();
  scene.colorValues.clear();
  scene.driverRefs.clear();
  scene.driverScales.clear();
  load(scene);
  ZNode* material = at(0, 0, 2);
  ASSERT_EQ(material->paramCount, 5);
  EXPECT_EQ(material->params[2]->intValue, 1);
  EXPECT_EQ(material->params[3]->vectorValue[0], 0.0f);
  EXPECT_EQ(material->params[4]->floatValue, 0.0f);
  EXPECT_EQ(material->params[4]->driver, nullptr);
}

// The node above the material is a Constant, not a program, so no uniform parameters are added and
// the program stays 0.
TEST_F(SceneLoaderTest, MaterialWithoutProgramKeepsItsOwnParameters) {
  CompiledScene scene;
  std::string error;
  ASSERT_TRUE(compileScene("page 0\nnode Constant at 0 0\nnode Material at 0 1\n  blend 2\n  cull 1\n", "m.scene",
                           ".", scene, error))
      << error;
  load(scene);
  auto* material = static_cast<ZMaterial*>(at(0, 0, 1));
  ASSERT_EQ(material->paramCount, 3);
  EXPECT_EQ(material->params[0]->intValue, 2);
  EXPECT_EQ(material->params[2]->intValue, 1);
  EXPECT_EQ(material->program, 0u);
}

}  // namespace
