/*
 * Checks the warnings given for scenes that compile but would not show what they seem to. A helper
 * compiles a text and returns its warnings, and a table of small scenes is compared with the exact
 * lists expected; the show's own scene has to give none. The last test calls the compiler directly
 * to see which folder a shader file is taken from. Warnings carry line numbers, so the shared
 * pieces of text and the expected messages depend on each other.
 */
#include "contentc/SceneChecks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "contentc/SceneCompiler.h"
#include "contentc/TextFile.h"

namespace {

// The warnings of a scene given as text, compiled as bad.scene.
std::vector<std::string> warningsOf(const std::string& text) {
  // Gtest's ASSERT macros return without a value, so a function that returns one has to use
  // EXPECT; the compiler's error goes into the failure message.
  CompiledScene scene;
  std::string error;
  EXPECT_TRUE(compileScene(text, "bad.scene", SILLOW_SOURCE_DIR "/content/shaders", scene, error)) << error;
  return scene.warnings;
}

const std::string kShaders =
    "node VertexShader at 1 36\n  source <<END\nuniform mat4 modelViewProjectionMatrix;\n"
    "void main() { gl_Position = modelViewProjectionMatrix * gl_Vertex; }\nEND\n"
    "node FragmentShader at 2 36\n  source <<END\nuniform vec4 cColor;\nvoid main() { gl_FragColor = cColor; }\nEND\n";

// The show draws from the node at page 8, cell (1, 40). A node reads the row above it over the
// columns its span covers, so the scenes are stacked in rows 36 to 40, and a Program takes span 2
// to read the shaders at (1, 36) and (2, 36).
TEST(SceneChecks, WarnAboutScenesThatCompileButShowNothing) {
  // Shaders, program, material and cube in rows 36 to 39 under the root camera.
  const std::string drawing = "page 8\n" + kShaders +
                              "node Program at 1 37 span 2\n  uniforms cColor\nnode Material at 1 38\n"
                              "node Cube at 1 39\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"a camera over a material and cube", drawing + "node Camera at 1 40\n", {}},
      {"no page 8", "page 0\nnode Cube at 1 40\n",
       {"bad.scene:2: warning: there is no page 8: the show draws the node at page 8, cell (1, 40)"}},
      {"root off its cell", "page 8\nnode Cube at 2 39\nnode Camera at 2 40\n",
       {"bad.scene:3: warning: no node at page 8, cell (1, 40), the root the show draws (the Camera at page 8 (2, "
        "40) is next to it)"}},
      {"nothing draws", "page 8\nnode Constant at 1 39\nnode Camera at 1 40\n",
       {"bad.scene:3: warning: nothing reachable from the root (Camera at page 8 (1, 40)) draws: no mesh, text or "
        "texture operator is among its inputs"}},
      // The camera's second input is the LookAt: it has nothing above it to look at.
      {"look-at beside the scene", drawing + "node LookAt at 2 39\nnode Camera at 1 40 span 2\n",
       {"bad.scene:16: warning: LookAt at page 8 (2, 39) has no inputs: it acts on the nodes above it, in the row "
        "before it"}},
      {"uniform no shader declares",
       "page 8\n" + kShaders + "node Program at 1 37 span 2\n  uniforms cColor fGlow\nnode Material at 1 38\n"
       "node Cube at 1 39\nnode Camera at 1 40\n",
       {"bad.scene:12: warning: the Program at page 8 (1, 37) lists uniform 'fGlow', which none of its shader texts "
        "declares: its values go nowhere, and the show opens a box saying \"A parameter was missing from the "
        "shader program.\" at start-up; declare it in one of them and use it, or take it off the 'uniforms' line"}},
      // The fixed-function matrices stay the identity; a comment naming them is no use of them.
      {"ftransform",
       "page 8\nnode VertexShader at 1 36\n  source <<END\n// not ftransform() here\n"
       "void main() { gl_Position = ftransform(); }\nEND\nnode FragmentShader at 2 36\n  source <<END\n"
       "void main() { gl_FragColor = vec4(1.0); }\nEND\nnode Program at 1 37 span 2\nnode Material at 1 38\n"
       "node Cube at 1 39\nnode Camera at 1 40\n",
       {"bad.scene:5: warning: ftransform() does not see the scene's cameras and transforms (the engine keeps its "
        "own matrices; these stay the identity): nothing lands in view; write gl_Position = "
        "modelViewProjectionMatrix * gl_Vertex; with uniform mat4 modelViewProjectionMatrix;"}},
      {"uniform of another type than its kind",
       "page 8\nnode VertexShader at 1 36\n  source file \"plain_vertex.glsl\"\nnode FragmentShader at 2 36\n"
       "  source <<END\nuniform vec4 cColor;\nuniform vec4 vTint;\nvoid main() { gl_FragColor = cColor * vTint; }\n"
       "END\nnode Program at 1 37 span 2\n  uniforms cColor vTint\nnode Material at 1 38\nnode Cube at 1 39\n"
       "node Camera at 1 40\n",
       {"bad.scene:7: warning: uniform 'vTint' is declared vec4, but the engine feeds a name starting with 'v' "
        "(listed by the Program at page 8 (1, 37)) as vec3, so its value never arrives (f float, i int, v vec3, c "
        "vec4)"}},
      // A declared uniform nobody feeds: a fed name cut short, a kind-letter name not listed,
      // a name of neither kind. The engine's own names and the listed ones are quiet.
      {"uniforms nobody feeds",
       "page 8\nnode VertexShader at 1 36\n  source <<END\nuniform mat4 modelViewProjection;\n"
       "uniform mat4 modelMatrix;\nuniform sampler2D input0;\n"
       "void main() { gl_Position = modelViewProjection * modelMatrix * gl_Vertex; }\nEND\n"
       "node FragmentShader at 2 36\n  source <<END\nuniform vec4 cColor;\nuniform float fGlow, time;\n"
       "void main() { gl_FragColor = cColor * fGlow * time; }\nEND\nnode Program at 1 37 span 2\n"
       "  uniforms cColor\nnode Material at 1 38\nnode Cube at 1 39\nnode Camera at 1 40\n",
       {"bad.scene:4: warning: uniform 'modelViewProjection' is neither fed by the engine nor listed by the Program "
        "at page 8 (1, 37), so it stays 0 (did you mean 'modelViewProjectionMatrix'?)",
        "bad.scene:12: warning: uniform 'fGlow' is neither fed by the engine nor listed by the Program at page 8 (1, "
        "37), so it stays 0; list it on the Program's 'uniforms' line and give its value on the Material",
        "bad.scene:12: warning: uniform 'time' is neither fed by the engine nor listed by the Program at page 8 (1, "
        "37), so it stays 0; the engine feeds only its matrices and the other names of content/README.md's 'What "
        "the engine feeds a scene shader', and a value of your own needs a kind letter (f, i, v, c), the Program's "
        "'uniforms' line and the Material"}},
      // One message says what is missing and what it costs; the uniforms' own are left out.
      {"a program with one shader", "page 8\n" + kShaders +
       "node Program at 1 37\n  uniforms cColor\nnode Material at 1 38\nnode Cube at 1 39\nnode Camera at 1 40\n",
       {"bad.scene:7: warning: no path from the root reaches the FragmentShader at page 8 (2, 36)",
        "bad.scene:12: warning: the Program at page 8 (1, 37) has no FragmentShader among its inputs: a Program "
        "links a VertexShader and a FragmentShader side by side in the row above it, and needs span 2 to read both; "
        "span 2 takes the FragmentShader at page 8 (2, 36); until it has both, the uniforms it lists that no shader "
        "of it declares (cColor) are missing: its values go nowhere, and the show opens a box saying \"A parameter "
        "was missing from the shader program.\" at start-up"}},
      {"a shader one column too far", "page 8\n" + kShaders.substr(0, kShaders.find("node FragmentShader")) +
       "node FragmentShader at 3 36\n  source <<END\nvoid main() { gl_FragColor = vec4(1.0); }\nEND\n"
       "node Program at 1 37 span 2\nnode Material at 1 38\nnode Cube at 1 39\nnode Camera at 1 40\n",
       {"bad.scene:7: warning: no path from the root reaches the FragmentShader at page 8 (3, 36)",
        "bad.scene:11: warning: the Program at page 8 (1, 37) has no FragmentShader among its inputs: a Program "
        "links a VertexShader and a FragmentShader side by side in the row above it, and needs span 2 to read both; "
        "the FragmentShader at page 8 (3, 36) is not among them: it links the shaders at (1, 36) and (2, 36)"}},
      {"a driver's function without input",
       drawing + "node Camera at 1 40\n  fov 60 driver spin 1\npage 0\nnode Function at 0 1 name spin\n",
       {"bad.scene:19: warning: function 'spin' (Function at page 0 (0, 1)) has no input, so it gives 0: its value "
        "is its first input, the node above it in the row before (a Time node for the time in seconds)"}},
      {"unreached nodes, once per group", drawing + "node Constant at 5 0\nnode Sin at 5 1\nnode Camera at 1 40\n",
       {"bad.scene:17: warning: no path from the root reaches the Sin at page 8 (5, 1)"}},
  };
  for (const auto& c : cases) {
    // Adds the case's name to a failure, as the lists of warnings alone do not say which scene
    // they came from.
    SCOPED_TRACE(c.what);
    // The whole list is compared, in order, so a warning too many fails as well as a missing one
    // or a changed word.
    EXPECT_EQ(warningsOf(c.text), c.expected);
  }
}

// The text is compiled as bad.scene, a name without a folder, so a shader file is looked for in
// the working directory and then in content/shaders.
TEST(SceneChecks, TheShowSceneHasNone) {
  std::string text;
  ASSERT_TRUE(readTextFile(SILLOW_SOURCE_DIR "/content/show.scene", &text));
  EXPECT_EQ(warningsOf(text), std::vector<std::string>());
}

// A shader file beside the scene wins over the built-in one of the same name.
TEST(SceneChecks, ShaderFilesBesideTheSceneComeFirst) {
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("sillow-lookup-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of this statement, which writes the file out before
  // the compiler looks for it.
  std::ofstream(dir / "plain_vertex.glsl") << "// my own\n";
  // No file of this name is written: the text is passed in directly, and the name serves to give
  // the folder to look in first.
  const std::string scene = (dir / "own.scene").string();
  CompiledScene compiled;
  std::string error;
  ASSERT_TRUE(compileScene("page 0\nnode VertexShader at 0 0\n  source file \"plain_vertex.glsl\"\n"
                           "node FragmentShader at 1 0\n  source file \"lit_colour_fragment.glsl\"\n",
                           scene, SILLOW_SOURCE_DIR "/content/shaders", compiled, error))
      << error;
  ASSERT_EQ(compiled.shaderSources.size(), 2u);
  // Sources follow the order of the nodes in their row, so entry 0 belongs to (0, 0) and entry 1
  // to (1, 0). The first is found in the temporary folder; the second has no file there and falls
  // back to content/shaders.
  EXPECT_EQ(compiled.shaderSources[0], "// my own\n");
  EXPECT_EQ(compiled.shaderOrigins[0].file, (dir / "plain_vertex.glsl").string());
  EXPECT_EQ(compiled.shaderOrigins[1].file, SILLOW_SOURCE_DIR "/content/shaders/lit_colour_fragment.glsl");
  std::filesystem::remove_all(dir);
}

}  // namespace
