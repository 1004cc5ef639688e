/*
 * Checks the compiler that turns scene text into the packed arrays the engine loads, and the dump
 * that turns the arrays back into text. Bad texts are matched with their exact error messages;
 * good ones are compiled, dumped and compiled again, and the two results are compared as generated
 * C++ source. Other tests pin the order in which nodes, links and values are laid out, hold the
 * compiler's node table against the engine's node classes, and run the file compiler and the
 * command-line tool from end to end.
 */
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "contentc/SceneModel.h"
#include "factories/SceneNodeTable.h"
#include "contentc/TextFile.h"
#include "factories/SceneNodeFactory.h"
#include "scene/SceneFixtures.h"

namespace {

// The compile has to fail; a text that is accepted is printed as a test failure. The name
// bad.scene has no folder, which is why the messages about missing shader files say '(.)' for the
// place beside the scene.
std::string compileError(const std::string& text) {
  CompiledScene scene;
  std::string error;
  EXPECT_FALSE(compileScene(text, "bad.scene", sceneFixtureDir() + "/shaders", scene, error)) << text;
  return error;
}

TEST(SceneCompilerTest, RejectsBadInputWithFileAndLine) {
  const std::string head = "page 0\n";
  // A page has 64 by 64 cells numbered from 0: a span of 3 at column 62 covers 62 to 64 and runs
  // off by one. An overlap is found whichever node comes first, and the later line is the one
  // reported. Some limits are tried from just outside: level 9 where 8 is the last allowed, 1025
  // segments where 1024 is.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {head + "node Teapot at 0 0\n", "bad.scene:2: unknown node type 'Teapot'"},
      {head + "node Cub at 0 0\n", "bad.scene:2: unknown node type 'Cub' (did you mean 'Cube'?)"},
      // A close name is suggested; a slip too short or too far to guess from gets the list.
      {head + "node Translate at 0 0\n  w 1\n", "bad.scene:3: unknown parameter 'w' for Translate (Translate takes x y z)"},
      {head + "node Cube at 0 0\n  rotx 1\n", "bad.scene:3: unknown parameter 'rotx' for Cube (Cube takes x y z rx ry rz)"},
      {head + "node Camera at 0 0\n  fvo 1\n", "bad.scene:3: unknown parameter 'fvo' for Camera (did you mean 'fov'?)"},
      {head + "node Time at 0 0\n  speed 1\n", "bad.scene:3: unknown parameter 'speed' for Time (Time takes none)"},
      {head + "node Translate at 0 0\n  x one\n", "bad.scene:3: parameter 'x' of Translate expects a number"},
      {head + "node Plane at 0 0\n  rows 1.5\n", "bad.scene:3: parameter 'rows' of Plane expects an integer"},
      {head + "node LookAt at 0 0\n  eye 1 2\n", "bad.scene:3: parameter 'eye' of LookAt needs 3 value(s)"},
      {head + "node Text at 0 0\n  text hello\n", "bad.scene:3: parameter 'text' of Text expects a quoted string"},
      {head + "node Plane at 0 0\n  rows 2 driver f\n", "bad.scene:3: parameter 'rows' of Plane cannot be animated"},
      {head + "node Pass at 0 0 span 3\nnode Pass at 2 0\n",
       "bad.scene:3: node overlaps the node at (0, 0) of line 2"},
      {head + "node Pass at 2 0\nnode Pass at 0 0 span 3\n",
       "bad.scene:3: node overlaps the node at (2, 0) of line 2"},
      {head + "node Pass at 62 5 span 3\n", "bad.scene:2: cells (62..64, 5) are off the page"},
      {head + "node Pass at 0 64\n", "bad.scene:2: cells (0..0, 64) are off the page"},
      {head + "node Pass at 0 0 span 17\n", "bad.scene:2: span must be 1 to 16"},
      {head + "node Pass at 0 0 span 0\n", "bad.scene:2: span must be 1 to 16"},
      {head + "node Call at 0 0\n  function nowhere\n", "bad.scene:3: no function named 'nowhere'"},
      {head + "node Scale at 0 0\n  s 1 driver nowhere 2\n", "bad.scene:3: no function named 'nowhere'"},
      {head + "node Function at 0 0 name spin\nnode Scale at 0 1\n  s 1 driver spinn 2\n",
       "bad.scene:4: no function named 'spinn' (did you mean 'spin'?)"},
      {head + "node FragmentShader at 0 0\n  source file \"absent.glsl\"\n",
       "bad.scene:3: shader file 'absent.glsl' not found beside the scene (.) or in " + sceneFixtureDir() + "/shaders"},
      {head + "node FragmentShader at 0 0\n  source file \"\"\n", "bad.scene:3: shader file '' not found beside the scene (.) or in " + sceneFixtureDir() + "/shaders"},
      {head + "node Text at 0 0\n  text \"" + std::string(256, 'a') + "\"\n",
       "bad.scene:3: string is 256 bytes or longer"},
      {head + "node Program at 0 0\n  uniforms fScale Color\n",
       "bad.scene:3: uniform name 'Color' has no kind prefix (f, i, v, c)"},
      {head + "node Program at 0 0\n  uniforms fScale fScale\n", "bad.scene:3: uniform name 'fScale' given twice"},
      {head + "node Function at 0 0 name a\nnode Function at 1 0 name a\n", "bad.scene:3: function 'a' defined twice"},
      {head + "node Function at 0 0\n", "bad.scene:2: Function needs 'name NAME'"},
      {head + "node PPEffect at 0 0\n", "bad.scene:2: PPEffect needs 'effect OPERATOR'"},
      {head + "node PPEffect at 0 0 effect Blur\n", "bad.scene:2: no effect definition for operator 'Blur'"},
      {head + "node ShaderLibrary at 0 0\n", "bad.scene:2: shader node needs a 'source'"},
      {head + "node ShaderLibrary at 0 0\n  source <<END\nvoid f();\n", "bad.scene:3: shader text not closed by 'END'"},
      {"page 9\n", "bad.scene:1: page must be an integer from 0 to 8"},
      {"page 1\npage 1\n", "bad.scene:2: page 1 appears twice"},
      {"node Pass at 0 0\n", "bad.scene:1: node before the first 'page'"},
      {head + "  x 1\n", "bad.scene:2: expected 'page' or 'node'"},
      {head + "node Text at 0 0\n  text \"open\n", "bad.scene:3: unterminated string"},
      // A material's uniform names are those of the program above it; none here.
      {head + "node Material at 0 0\n  cColor 1 1 1 1\n", "bad.scene:3: unknown parameter 'cColor' for Material (no Program above it)"},
      // A program above it that lists no uniform names, or others.
      {head + "node Program at 0 0\nnode Material at 0 1\n  cColor 1 1 1 1\n",
       "bad.scene:4: unknown parameter 'cColor' for Material (its Program at page 0 (0, 0), line 2, has no 'uniforms' "
       "line: list the names there)"},
      {head + "node Program at 0 0\n  uniforms fScale fTime\nnode Material at 0 1\n  cColor 1 1 1 1\n",
       "bad.scene:5: unknown parameter 'cColor' for Material (its Program at page 0 (0, 0), line 2, declares only "
       "fScale fTime)"},
      {head + "node Program at 0 0\n  uniforms cColour fTime\nnode Material at 0 1\n  cColor 1 1 1 1\n",
       "bad.scene:5: unknown parameter 'cColor' for Material (did you mean 'cColour'?)"},
      // Keys and parameters given twice.
      {head + "node Pass at 0 0 span 2 span 3\n", "bad.scene:2: 'span' given twice"},
      {head + "node Function at 0 0 name a name b\n", "bad.scene:2: 'name' given twice"},
      {head + "node Translate at 0 0\n  x 1\n  y 2\n  x 3\n", "bad.scene:5: parameter 'x' given twice"},
      {head + "node Program at 0 0\n  uniforms fScale\nnode Material at 0 1\n  fScale 1\n  fScale 2\n",
       "bad.scene:6: parameter 'fScale' given twice"},
      // Values outside the documented ranges.
      {head + "node Camera at 0 0\n  clear 7\n", "bad.scene:3: parameter 'clear' of Camera must be between 0 and 3"},
      {head + "node Material at 0 0\n  cull -1\n", "bad.scene:3: parameter 'cull' of Material must be between 0 and 2"},
      {head + "node RenderTarget at 0 0\n  colorCount 5\n",
       "bad.scene:3: parameter 'colorCount' of RenderTarget must be between 1 and 4"},
      {head + "node Plane at 0 0\n  columns -5\n", "bad.scene:3: parameter 'columns' of Plane must be between 0 and 1024"},
      {head + "node SyncEvent at 0 0\n  filter 3\n", "bad.scene:3: parameter 'filter' of SyncEvent must be between 0 and 2"},
      // Mesh sizes past the vertex budget, which once hung or overflowed the stack.
      {head + "node SubDivSphere at 0 0\n  level 2147483647\n",
       "bad.scene:3: parameter 'level' of SubDivSphere must be between 0 and 8"},
      {head + "node SubDivSphere at 0 0\n  level 9\n", "bad.scene:3: parameter 'level' of SubDivSphere must be between 0 and 8"},
      {head + "node Plane at 0 0\n  rows 100000\n", "bad.scene:3: parameter 'rows' of Plane must be between 0 and 1024"},
      {head + "node SuperEllipsoid at 0 0\n  rings 100000\n",
       "bad.scene:3: parameter 'rings' of SuperEllipsoid must be between 0 and 1024"},
      {head + "node Supershape at 0 0\n  segments 1025\n",
       "bad.scene:3: parameter 'segments' of Supershape must be between 0 and 1024"},
      {head + "node Spawn at 0 0\n  copies 2147483647\n",
       "bad.scene:3: parameter 'copies' of Spawn must be between 0 and 10000"},
      // What a program record keeps: 20 custom uniforms, names shorter than 50 bytes.
      {head + "node Program at 0 0\n  uniforms" + [] {
         // Twenty-one names, f0 to f20, one more than is allowed. The case after this one uses 'f'
         // and 49 more letters: 50 bytes, the shortest name refused for its length.
         std::string names;
         for (int i = 0; i < 21; ++i) names += " f" + std::to_string(i);
         return names;
       }() + "\n",
       "bad.scene:3: more than 20 uniform names"},
      {head + "node Program at 0 0\n  uniforms f" + std::string(49, 'x') + "\n",
       "bad.scene:3: uniform name 'f" + std::string(49, 'x') + "' is 50 bytes or longer"},
      // Raw zero bytes.
      {head + "node Text at 0 0\n  text \"a" + std::string(1, '\0') + "b\"\n",
       "bad.scene:3: strings cannot hold a zero byte"},
      {head + "node Program at 0 0\n  uniforms fA" + std::string(1, '\0') + "\n",
       "bad.scene:3: a zero byte outside a comment"},
      {head + "node ShaderLibrary at 0 0\n  source <<END\nvoid f();" + std::string(1, '\0') + "\nEND\n",
       "bad.scene:4: shader text holds a zero byte"},
      // Evaluation cycles through drivers: directly, and through the inputs of a node below.
      {head + "node Translate at 0 0\n  x 1 driver f\nnode Function at 0 1 name f\n",
       "bad.scene:2: evaluation cycle: Translate at (0, 0) of page 0 -> Translate at (0, 0) of page 0"},
      {head + "node Translate at 0 0\n  x 1 driver f\nnode Sin at 0 1\nnode Function at 0 2 name f\n",
       "bad.scene:2: evaluation cycle: Translate at (0, 0) of page 0 -> Sin at (0, 1) of page 0 -> "
       "Translate at (0, 0) of page 0"},
      {"page 1\nnode Constant at 0 0\nnode Material at 0 1\nnode Program at 5 0\n  uniforms fA\n"
       "node Material at 5 1\n  fA 1 driver f\nnode Function at 5 2 name f\n",
       "bad.scene:6: evaluation cycle: Material at (5, 1) of page 1 -> Material at (5, 1) of page 1"},
      // A call read before its function is linked: from a later row, and from a later page.
      {head + "node Constant at 0 1\nnode Function at 0 2 name f\nnode Call at 5 0\n  function f\nnode Sin at 5 1\n",
       "bad.scene:4: Call at (5, 0) of page 0 is read by Sin at (5, 1) of page 0 before Function 'f' at (0, 2) "
       "of page 0 is linked, so it stands for nothing: place the node reading the call after the function (a "
       "later row or page)"},
      {head + "node Call at 0 0\n  function f\nnode Sin at 0 1\npage 3\nnode Constant at 0 0\n"
       "node Function at 0 1 name f\n",
       "bad.scene:2: Call at (0, 0) of page 0 is read by Sin at (0, 1) of page 0 before Function 'f' at (0, 1) "
       "of page 3 is linked, so it stands for nothing: place the node reading the call after the function (a "
       "later row or page)"},
  };
  for (const auto& c : cases) EXPECT_EQ(compileError(c.text), c.message) << c.text;
}

// Every fixture and the show's own scene: text -> arrays -> text -> arrays gives the same
// arrays byte for byte (compared through the generated C++, which spells out every bit).
TEST(SceneCompilerTest, DumpRoundTripsEveryFixture) {
  // The show's scene lives outside the fixture folder and is put in by hand; each path later finds
  // its shaders in the 'shaders' folder beside it.
  std::vector<std::filesystem::path> scenes = {std::filesystem::path(SILLOW_SOURCE_DIR) / "content/show.scene"};
  for (const auto& entry : std::filesystem::directory_iterator(sceneFixtureDir()))
    if (entry.path().extension() == ".scene") scenes.push_back(entry.path());
  // The list starts with one entry, so more than one means that the folder gave at least one
  // fixture; an empty folder would otherwise pass unnoticed.
  ASSERT_GT(scenes.size(), 1u);
  for (const std::filesystem::path& path : scenes) {
    std::string text;
    ASSERT_TRUE(readTextFile(path.string(), &text)) << path;
    CompiledScene first, second;
    std::string error;
    ASSERT_TRUE(compileScene(text, path.string(), path.parent_path().string() + "/shaders", first, error))
        << error;
    std::string dumped = dumpScene(first.packed());
    // No such shader folder exists, so the dump has to carry the shader texts itself: a file name
    // in it would find nothing there.
    ASSERT_TRUE(compileScene(dumped, "dump.scene", "/nonexistent", second, error)) << path << ": " << error << "\n"
                                                                                  << dumped;
    EXPECT_EQ(sceneCppSource(second), sceneCppSource(first)) << path;
    EXPECT_EQ(dumpScene(second.packed()), dumped) << path;
  }
}

// Texts that the dump once wrote so that they did not compile back: a shader line equal to
// the delimiter plus a carriage return, and a uniform name with control bytes.
TEST(SceneCompilerTest, DumpCompilesBackTheTextsItWrites) {
  // In the first text the carriage return after GLSL belongs to the shader and must survive. The
  // name in the second is 'f', four bytes written as escapes and 44 letters: 49 bytes together,
  // the longest name accepted.
  const std::string texts[] = {
      "page 0\nnode ShaderLibrary at 0 0\n  source <<END\nGLSL\r\nvoid f();\nEND\n",
      "page 0\nnode Program at 0 0\n  uniforms f\x01\x7f\xc3\xa9" + std::string(44, 'x') + "\n",
  };
  for (const std::string& text : texts) {
    CompiledScene first, second;
    std::string error;
    ASSERT_TRUE(compileScene(text, "in.scene", "/nonexistent", first, error)) << error;
    std::string dumped = dumpScene(first.packed());
    ASSERT_TRUE(compileScene(dumped, "dump.scene", "/nonexistent", second, error)) << error << "\n" << dumped;
    EXPECT_EQ(sceneCppSource(second), sceneCppSource(first)) << dumped;
  }
}

// A record off its page builds no node in the loader, so the dump leaves it out: the text is
// that of the same arrays without the record (its values go to the nodes after it).
TEST(SceneCompilerTest, DumpLeavesOutRecordsOffThePage) {
  // 'record' counts from 0 through all pages; column and row are written over its own. Cells run
  // from 0 to 63, so 64 is the nearest value off the page and 255 the largest a byte holds.
  const struct {
    const char* fixture;
    int record, column, row;
  } cases[] = {
      {"effects.scene", 8, 1, 255},   // the root, on the last page
      {"effects.scene", 6, 200, 39},  // an operator
      {"links.scene", 7, 64, 1},      // the pass at (6, 1)
  };
  for (const auto& c : cases) {
    CompiledScene bad = compileSceneFixture(c.fixture);
    CompiledScene without = bad;
    // A record is four bytes: type, span, column, row. Only the last two are overwritten, and the
    // record still counts in its page's total, so the dump has to step over it without losing its
    // place among the records.
    bad.sceneNodeRecords[4 * c.record + 2] = static_cast<uint8_t>(c.column);
    bad.sceneNodeRecords[4 * c.record + 3] = static_cast<uint8_t>(c.row);
    without.sceneNodeRecords.erase(without.sceneNodeRecords.begin() + 4 * c.record,
                                   without.sceneNodeRecords.begin() + 4 * c.record + 4);
    // Finds the record's page by adding up the counts: with counts of 6 and 3, record 7 is past
    // the first six, so page becomes 1, and the loop ends as 6 + 3 is more than 7. That page's
    // count must drop with the record, or the page would take the first record of the next one.
    int page = 0;
    for (int first = 0; first + without.pageNodeCounts[page] <= c.record; ++page) first += without.pageNodeCounts[page];
    --without.pageNodeCounts[page];
    EXPECT_EQ(dumpScene(bad.packed()), dumpScene(without.packed())) << c.fixture << " record " << c.record;
  }
}

// The values carry no mark of the node they belong to, so a reader has to take them in the very
// order the compiler wrote them.
TEST(SceneCompilerTest, ArraysFollowTheLoadersConsumptionOrder) {
  CompiledScene s = compileSceneFixture("material.scene");
  EXPECT_EQ(s.pageNodeCounts, (std::vector<int32_t>{6, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Records sorted by row, then column.
  EXPECT_EQ(s.sceneNodeRecords, (std::vector<uint8_t>{31, 1, 0, 0, 32, 1, 1, 0, 90, 1, 4, 0, 34, 2, 0, 1, 1, 1, 4, 1,
                                                      35, 1, 0, 2}));
  // A 0 stands for no linked function, as functions are numbered from 1.
  EXPECT_EQ(s.shaderLinks, std::vector<uint16_t>(10, 0));
  EXPECT_EQ(s.shaderSources, (std::vector<std::string>{"plain vertex\n", "lit\n"}));
  // One count per Program: the names lie in one flat list, and the count says how many of them to
  // take.
  EXPECT_EQ(s.programNameCounts, std::vector<int8_t>{2});
  EXPECT_EQ(s.programNames, (std::vector<std::string>{"cColor", "fScale"}));
  EXPECT_EQ(s.floatValues, (std::vector<float>{3.0f, 2.5f}));
  EXPECT_EQ(s.intValues, (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(s.colorValues, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  // The 0 is a value without a driver and the 1 refers to the first function. Only the driven
  // value has a scale, which is why there are two references and one scale.
  EXPECT_EQ(s.driverRefs, (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(s.driverScales, std::vector<float>{0.5f});
}

TEST(SceneCompilerTest, FunctionIndicesFollowRecordOrderNotTextOrder) {
  // In text order 'late' would be function 1. Records are sorted by page, row and column, which
  // gives early at (5, 1), the calls at (0, 4) and (3, 4), and then late on page 2; so early is 1
  // and late is 2.
  const std::string text =
      "page 2\n"
      "node Function at 0 9 name late\n"
      "page 0\n"
      "node Call at 3 4\n  function late\n"
      "node Function at 5 1 name early\n"
      "node Call at 0 4\n  function early\n";
  CompiledScene s;
  std::string error;
  ASSERT_TRUE(compileScene(text, "order.scene", ".", s, error)) << error;
  EXPECT_EQ(s.pageNodeCounts[0], 3);
  EXPECT_EQ(s.pageNodeCounts[2], 1);
  EXPECT_EQ(s.sceneNodeRecords, (std::vector<uint8_t>{1, 1, 5, 1, 2, 1, 0, 4, 2, 1, 3, 4, 1, 1, 0, 9}));
  // The call at (0, 4) comes first and names early, the one at (3, 4) names late, although the
  // text has them the other way round.
  EXPECT_EQ(s.callLinks, (std::vector<uint16_t>{1, 2}));
}

TEST(SceneCompilerTest, ShaderTextsComeFromFilesOrInlineBlocks) {
  CompiledScene s = compileSceneFixture("everything.scene");
  ASSERT_EQ(s.shaderSources.size(), 5u);
  // Each shader node keeps its own text: lighting.glsl is used twice and stored twice, as entries
  // 0 and 2.
  EXPECT_EQ(s.shaderSources[0], readSceneFixture("shaders/lighting.glsl"));
  EXPECT_EQ(s.shaderSources[1], readSceneFixture("shaders/lit.frag"));
  EXPECT_EQ(s.shaderSources[2], readSceneFixture("shaders/lighting.glsl"));
  EXPECT_EQ(s.shaderSources[3], "line one\nGLSL\nGLSL1");
  EXPECT_EQ(s.shaderSources[4], "");
  // The fragment shader's second include links the function "light" (function 1).
  EXPECT_EQ(s.shaderLinks, (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  // Escapes are already resolved here: the quotes, tab, backslash and control byte are real
  // characters, and a # inside quotes starts no comment.
  EXPECT_EQ(s.stringValues, (std::vector<std::string>{"say \"hi\"\tand\\or\x01 # not a comment", "Overlay"}));
}

// The compiler's node table must declare exactly what the engine's classes declare.
TEST(SceneCompilerTest, NodeTableMatchesTheNodeFactory) {
  // A type id is one byte in a scene record, so 0 to 255 covers every id a scene can hold.
  for (int id = 0; id < 256; ++id) {
    std::unique_ptr<ZNode> node(createNode(id, nullptr));
    const SceneNodeType* type = nodeTypeById(id);
    // Both sides have to agree on the ids not in use too; those give null and are skipped below.
    ASSERT_EQ(node != nullptr, type != nullptr) << id;
    if (!node) continue;
    // Looking the name up has to lead back to the same table entry, so two types cannot share a
    // name.
    EXPECT_EQ(nodeTypeByName(type->name), type) << type->name;
    ASSERT_EQ(static_cast<int>(type->params.size()), node->paramCount) << type->name;
    for (int k = 0; k < node->paramCount; ++k) {
      const ParameterSpec& info = type->params[k];
      // The engine's kind is a number and the table's a letter; the number picks its letter from
      // this string. The order of the letters has to follow the engine's numbering, and a new kind
      // needs a letter here.
      EXPECT_EQ(info.kind, "fietLxscv"[node->params[k]->kind]) << type->name << "." << info.name;
      EXPECT_EQ(info.linkable, node->params[k]->linkable) << type->name << "." << info.name;
    }
  }
}

TEST(SceneCompilerTest, SceneFileCompilesToGeneratedSourceOrWritesNothing) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "sillow-scene-compiler-test";
  std::filesystem::create_directories(dir);
  std::filesystem::path bad = dir / "bad.scene";
  std::filesystem::path out = dir / "out.cpp";
  // A file left by an earlier run would make the checks that nothing was written fail.
  std::filesystem::remove(out);
  std::ofstream(bad) << "page 0\nnode Pass at 0 0\nnode Nothing at 1 0\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(compileSceneFile(bad.string(), out.string()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), bad.string() + ":3: unknown node type 'Nothing'\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // The show needs its root.
  std::ofstream(bad) << "page 0\nnode Pass at 0 0\n";
  // Reading the captured text ends the capture, so each run starts a new one.
  testing::internal::CaptureStderr();
  EXPECT_EQ(compileSceneFile(bad.string(), out.string()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            bad.string() + ":2: no node at page 8, cell (1, 40): the show has no root\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  // A folder is no empty scene.
  testing::internal::CaptureStderr();
  EXPECT_EQ(compileSceneFile(dir.string(), out.string()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), dir.string() + ":1: cannot read the scene file\n");
  EXPECT_FALSE(std::filesystem::exists(out));

  std::filesystem::path good = std::filesystem::path(sceneFixtureDir()) / "everything.scene";
  // A scene file has to hold the node at page 8, cell (1, 40) to compile, which a text given to
  // compileScene does not, so this fixture has one.
  ASSERT_EQ(compileSceneFile(good.string(), out.string()), 0);
  std::string text;
  ASSERT_TRUE(readTextFile(out.string(), &text));
  EXPECT_EQ(text, sceneCppSource(compileSceneFixture("everything.scene")));
  // The comparison above sets the generator against itself, so this pins a piece of the text on
  // its own: the type and name of the constant.
  EXPECT_NE(text.find("const PackedScene kBuiltinScene = {"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The tool prints the arrays compiled into the executables: compiling its text gives the same
// arrays as compiling content/show.scene, with stdout or --out as the destination.
TEST(SceneCompilerTest, DumpSceneCommandWritesTheBuiltinSceneBack) {
  const std::filesystem::path tool = std::filesystem::path(SILLOW_BINARY_DIR) / "sillow-tool";
  // The test runs the built program, so without it there is nothing to check and the test counts
  // as skipped, not failed.
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "sillow-tool is not built";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sillow-dump-scene-test";
  std::filesystem::create_directories(dir);
  // Runs the tool and returns its exit code, or -1 if the pipe could not be opened or the command
  // did not exit normally. popen gives back standard output only, so errors go to a file that each
  // run overwrites.
  auto run = [&](const std::string& args, std::string& out) {
    std::string command = tool.string() + " dump-scene " + args + " 2>" + (dir / "err.txt").string();
    FILE* pipe = popen(command.c_str(), "r");
    out.clear();
    char buffer[4096];
    // The pipe is read to its end before pclose, so that output larger than a pipe holds neither
    // blocks the tool nor gets cut off. A read of 0 bytes ends the loop, and a null pipe skips it.
    for (size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    int status = pipe ? pclose(pipe) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  auto readFile = [](const std::filesystem::path& path) {
    std::string text;
    readTextFile(path.string(), &text);
    return text;
  };

  CompiledScene source, dumped;
  std::string error;
  const std::filesystem::path show = std::filesystem::path(SILLOW_SOURCE_DIR) / "content/show.scene";
  // The scene is compiled afresh from the source tree, so the test also fails when the tool was
  // built from an older show.scene.
  ASSERT_TRUE(compileScene(readFile(show), show.string(), show.parent_path().string() + "/shaders", source, error))
      << error;

  std::string text;
  ASSERT_EQ(run("", text), 0);
  ASSERT_TRUE(compileScene(text, "dump.scene", "/nonexistent", dumped, error)) << error;
  EXPECT_EQ(sceneCppSource(dumped), sceneCppSource(source));
  EXPECT_EQ(text, dumpScene(source.packed()));

  const std::filesystem::path file = dir / "show.scene";
  std::string none;
  ASSERT_EQ(run("--out " + file.string(), none), 0);
  EXPECT_EQ(none, "");
  EXPECT_EQ(readFile(file), text);

  EXPECT_EQ(run("--verbose", none), 2);
  // rfind with position 0 looks only at the start, so this asks whether the output begins with the
  // message; more text may follow it.
  EXPECT_EQ(readFile(dir / "err.txt").rfind("sillow-tool: unknown option '--verbose'\n", 0), 0u);
  std::filesystem::remove_all(dir);
}

}  // namespace
