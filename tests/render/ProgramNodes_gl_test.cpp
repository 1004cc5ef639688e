/*
 * Links small GLSL programs on a real context and compares the resulting ProgramRecord, and the
 * context's cached state, with what GL itself reports. The linking tests follow shader nodes
 * through compiling and linking into the record: its custom uniform table, built-in and input
 * locations, error text and shader names. The later tests use such a record for drawing, where
 * useProgramRecord comes first and uploads parameters, sizes and noise textures, and
 * bindInputTextures then gives the node's inputs the texture units that follow. Most expectations
 * are read back from the driver, because uniform order and locations are its choice.
 */
#include <cstring>
#include <string>
#include <vector>

#include "gpu/Programs.h"
#include "gpu/RenderState.h"
#include "gpu/RenderTarget.h"
#include "render/GlProgramFixture.h"
#include "render/ProgramNodes.h"
#include "scene/StructuralNodes.h"

namespace {

using ProgramLinking = GlProgramTest;
using InputTextures = GlProgramTest;

// Each uniform but fUnused feeds the output colour, so the driver has to keep those four active
// and may drop only fUnused.
const char* kCustomFragment = R"(
uniform float fScale;
uniform int iCount;
uniform vec3 vDirection;
uniform vec4 cTint;
uniform float fUnused;
void main() {
  gl_FragColor = cTint * fScale + vec4(vDirection, float(iCount));
}
)";

// Asks GL for the active uniforms in index order, so that the expected table does not depend on
// the linking code under test. A name longer than 63 characters would be cut to fit the buffer.
std::vector<std::string> activeUniformNames(unsigned program) {
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  std::vector<std::string> names;
  for (GLint i = 0; i < count; ++i) {
    char name[64] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, i, sizeof(name), nullptr, &size, &type, name);
    names.push_back(name);
  }
  return names;
}

// The log hook is a plain function pointer and cannot carry an object, so the text has to collect
// in a variable at file level.
std::string logged;
void captureLog(const char* log) { logged += log; }

// Redirects the shader log for one scope. The constructor empties the shared text first, so a test
// sees only its own messages, and the destructor puts the earlier hook back even when a failed
// ASSERT leaves the test early.
class CapturedLog {
 public:
  CapturedLog() : previous_(gShaderLogMessage) {
    logged.clear();
    gShaderLogMessage = captureLog;
  }
  ~CapturedLog() { gShaderLogMessage = previous_; }

 private:
  void (*previous_)(const char*);
};

TEST_F(ProgramLinking, CustomUniformsFollowDriverOrderWithKindsFromTheirFirstLetter) {
  ZProgramNode* node = linkedProgram(nodes, kCustomFragment);
  const ProgramRecord& r = node->record;
  ASSERT_NE(r.program, 0u);
  EXPECT_EQ(r.error, nullptr);

  // The driver's own order, less the built-in names; fUnused was optimised away.
  std::vector<std::string> expected;
  for (const std::string& name : activeUniformNames(r.program))
    if (name != "modelViewProjectionMatrix") expected.push_back(name);
  ASSERT_EQ(expected.size(), 4u);
  ASSERT_EQ(r.uniformCount, 4);

  const std::pair<const char*, int> kinds[] = {
      {"fScale", kUniformFloat}, {"iCount", kUniformInt}, {"vDirection", kUniformVec3}, {"cTint", kUniformColor}};
  for (int i = 0; i < r.uniformCount; ++i) {
    const UniformEntry& u = r.customUniforms[i];
    EXPECT_EQ(u.name, expected[i]) << "entry " << i;
    EXPECT_EQ(u.location, glGetUniformLocation(r.program, u.name));
    // The position of each name is up to the driver, so the kind is looked up by name and not by
    // index.
    for (const auto& [name, kind] : kinds) {
      if (std::strcmp(u.name, name) == 0) {
        EXPECT_EQ(u.kind, kind) << name;
      }
    }
    EXPECT_STRNE(u.name, "fUnused");
  }
  EXPECT_EQ(r.builtinLocations[kModelViewProjectionMatrix], glGetUniformLocation(r.program, "modelViewProjectionMatrix"));
}

TEST_F(ProgramLinking, BuiltInNamesFillTheirLocationsAndStayOutOfTheCustomTable) {
  // Every uniform declared here takes part in the colour, so none is optimised away. The shader
  // also reads gl_NormalMatrix and gl_ModelViewMatrix, which are GLSL's own state; the count of 1
  // below shows that neither they nor the built-in names take a custom entry.
  ZProgramNode* node = linkedProgram(nodes, R"(
uniform sampler2D permTexture;
uniform sampler2D input1;
uniform int input1active;
uniform float rtWidth;
uniform mat4 inverseViewMatrix;
uniform mat3 normalMatrix;
uniform float fGain;
void main() {
  vec3 n = normalMatrix * gl_NormalMatrix * vec3(0.0, 0.0, 1.0);
  vec4 c = texture2D(permTexture, gl_TexCoord[0].xy) + texture2D(input1, gl_TexCoord[0].xy);
  gl_FragColor = gl_ModelViewMatrix * inverseViewMatrix * c * rtWidth * fGain * float(input1active) + vec4(n, 0.0);
}
)");
  const ProgramRecord& r = node->record;
  ASSERT_EQ(r.error, nullptr);
  ASSERT_EQ(r.uniformCount, 1);
  EXPECT_STREQ(r.customUniforms[0].name, "fGain");

  auto at = [&](const char* name) { return glGetUniformLocation(r.program, name); };
  EXPECT_EQ(r.builtinLocations[kPermTexture], at("permTexture"));
  EXPECT_EQ(r.builtinLocations[kRtWidth], at("rtWidth"));
  EXPECT_EQ(r.builtinLocations[kInverseViewMatrix], at("inverseViewMatrix"));
  EXPECT_EQ(r.builtinLocations[kNormalMatrix], at("normalMatrix"));
  EXPECT_EQ(r.builtinLocations[kModelViewProjectionMatrix], at("modelViewProjectionMatrix"));
  // These built-ins are not declared in either shader, and -1 is the location GL ignores when a
  // uniform is set.
  for (int b : {kGradTexture, kRtHeight, kModelMatrix, kViewMatrix, kProjectionMatrix, kModelViewMatrix,
                kInverseModelViewMatrix, kInverseModelMatrix})
    EXPECT_EQ(r.builtinLocations[b], -1) << "built-in " << b;
  // The array index is the digit in the uniform's name: input1 fills slot 1 and the other three
  // slots stay at -1.
  const int inputs[4] = {-1, at("input1"), -1, -1};
  const int actives[4] = {-1, at("input1active"), -1, -1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r.inputLocations[k], inputs[k]) << k;
    EXPECT_EQ(r.inputActiveLocations[k], actives[k]) << k;
  }
}

TEST_F(ProgramLinking, TableHoldsTwentyCustomUniformsAndDropsTheRest) {
  std::string source;
  std::string sum = "0.0";
  // Builds f0 to f23 and adds them all into one sum. Since the colour depends on each of them, all
  // 24 stay active and compete for the table's places.
  for (int i = 0; i < 24; ++i) {
    source += "uniform float f" + std::to_string(i) + ";\n";
    sum += " + f" + std::to_string(i);
  }
  source += "uniform sampler2D input0;\nvoid main() { gl_FragColor = texture2D(input0, vec2(0.0)) * (" + sum + "); }\n";
  ProgramRecord& r = linkedProgram(nodes, source.c_str())->record;
  ASSERT_EQ(r.error, nullptr);
  EXPECT_EQ(r.uniformCount, ProgramRecord::kMaxCustomUniforms);
  // Fields after the table are intact.
  EXPECT_EQ(r.inputLocations[0], glGetUniformLocation(r.program, "input0"));
  // The source declares input0 but no input0active, so the sampler has a location and its flag has
  // none.
  EXPECT_EQ(r.inputActiveLocations[0], -1);
  EXPECT_TRUE(r.parameterNames.empty());
}

TEST_F(ProgramLinking, FailedCompileReportsItsLogAndFailedLinkKeepsThePreviousTable) {
  ZProgramNode* node = linkedProgram(nodes, kCustomFragment);
  ProgramRecord& r = node->record;
  ASSERT_EQ(r.uniformCount, 4);
  // Copied before the failed link, so that the record can be compared with its earlier state
  // afterwards.
  const unsigned goodVertex = r.vertexShader, goodFragment = r.fragmentShader;
  const std::string firstName = r.customUniforms[0].name;

  CapturedLog log;
  ZShader* broken = compiledShader(nodes, 32, "void main() { gl_FragColor = undefinedThing; }");
  ASSERT_NE(broken->error, nullptr);
  EXPECT_STREQ(broken->error, "Compile error.");
  // A failed compile still leaves a GL shader name in the node. The link below needs it, as it has
  // to fail on a real but uncompiled shader.
  EXPECT_NE(broken->shader, 0u);
  EXPECT_NE(logged.find("undefinedThing"), std::string::npos) << logged;

  linkProgram(r, goodVertex, broken->shader);
  ASSERT_NE(r.error, nullptr);
  EXPECT_STREQ(r.error, "Linking error.");
  EXPECT_NE(r.program, 0u);
  // The error and the table are separate: after a failed link the record carries the error text,
  // while uniforms and shader names still describe the last good link. Code that reads the table
  // therefore has to look at error first.
  EXPECT_EQ(r.uniformCount, 4);
  EXPECT_EQ(r.customUniforms[0].name, firstName);
  EXPECT_EQ(r.vertexShader, goodVertex);
  EXPECT_EQ(r.fragmentShader, goodFragment);

  // Compiling again with a good source clears the error; a good link clears the record's.
  broken->source = "void main() { gl_FragColor = vec4(1.0); }";
  const unsigned oldShader = broken->shader;
  // Each compile makes a new GL shader object, so the name changes although the node is the same.
  // Linking code can tell from this that a program is out of date.
  compileShader(broken);
  EXPECT_EQ(broken->error, nullptr);
  EXPECT_NE(broken->shader, oldShader);
  linkProgram(r, goodVertex, broken->shader);
  EXPECT_EQ(r.error, nullptr);
  // The new source has no uniforms of its own, so a good link replaces the four old entries with
  // an empty table.
  EXPECT_EQ(r.uniformCount, 0);
  EXPECT_EQ(r.fragmentShader, broken->shader);
}

// A fragment shader whose colour comes from a library text through function links.
struct LibraryFixture {
  // Must stay the first member: the initializers below call nodes.keep, and members are built in
  // the order of their declaration.
  OwnedNodes nodes;
  ZShader* library = nodes.keep(new ZShader(33));
  ZFunction* function = nodes.keep(new ZFunction());
  ZShader* fragment = nodes.keep(new ZShader(32));

  LibraryFixture() {
    library->source = "vec4 libraryColor() { return vec4(0.25); }\n";
    setInputs(function, {library});
    fragment->source = "vec4 libraryColor();\nvoid main() { gl_FragColor = libraryColor(); }\n";
  }
};

TEST_F(ProgramLinking, LibraryTextsFollowTheOwnSourceOncePerLink) {
  CapturedLog log;
  LibraryFixture f;
  compileShader(f.library);
  EXPECT_EQ(f.library->shader, 0u) << "library texts are never compiled";
  EXPECT_EQ(f.library->error, nullptr);

  struct Case {
    const char* what;
    // Indices into the fragment node's params that get the function link. Every linked parameter
    // appends the library text once more, so {1, 5} defines libraryColor twice and the compile
    // fails, while {3} defines it once.
    std::vector<int> linkedParams;
    bool compiles;
  } cases[] = {
      {"no link: the prototype stays undefined, compiling alone still works", {}, true},
      {"one link", {3}, true},
      {"the same library twice is a redefinition", {1, 5}, false},
  };
  for (const Case& c : cases) {
    // Clears the links of the case before; otherwise the link at 3 would still be there when 1 and
    // 5 are set.
    for (int i = 1; i <= 5; ++i) f.fragment->params[i]->function = nullptr;
    for (int i : c.linkedParams) f.fragment->params[i]->function = f.function;
    compileShader(f.fragment);
    EXPECT_EQ(f.fragment->error == nullptr, c.compiles) << c.what;
  }

  // With one link the program links and draws the library's colour.
  for (int i = 1; i <= 5; ++i) f.fragment->params[i]->function = nullptr;
  f.fragment->params[2]->function = f.function;
  compileShader(f.fragment);
  ZProgramNode* program = nodes.keep(new ZProgramNode());
  setInputs(program, {compiledShader(nodes, 31, kPlainVertexShader), f.fragment});
  linkProgramNode(program);
  EXPECT_EQ(program->record.error, nullptr);

  // A function whose first input is not a library node adds nothing.
  f.function->inputs[0] = compiledShader(nodes, 32, "void main() {}");
  compileShader(f.fragment);
  // The text is left out because the input is a node of type 32, not 33. A prototype without a
  // body is enough for compiling, so the missing function shows up only at the link below.
  EXPECT_EQ(f.fragment->error, nullptr);
  program->record.vertexShader = 0;
  linkProgramNode(program);
  EXPECT_STREQ(program->record.error, "Linking error.");
}

TEST_F(ProgramLinking, OperatorDefinitionLinksOnlyFromVertexAndFragmentShadersThatChanged) {
  ZShader* vertex = compiledShader(nodes, 31, kPlainVertexShader);
  ZShader* fragment = compiledShader(nodes, 32, "uniform float fLevel; void main() { gl_FragColor = vec4(fLevel); }");
  // The effect has only its fragment shader as input. The vertex shader comes from a second node,
  // the pass, which holds it as its first input.
  ZPass* vertexSource = nodes.keep(new ZPass());
  setInputs(vertexSource, {vertex});

  ZCreatePPEffect* wrongTypes = nodes.keep(new ZCreatePPEffect());
  // A vertex shader stands where the fragment shader belongs. The definition must refuse it before
  // any link, which leaves program at 0.
  setInputs(wrongTypes, {vertex});
  linkEffectDefinition(wrongTypes, vertexSource);
  EXPECT_EQ(wrongTypes->record.program, 0u);

  ZCreatePPEffect* effect = nodes.keep(new ZCreatePPEffect());
  setInputs(effect, {fragment});
  linkEffectDefinition(effect, vertexSource);
  const unsigned program = effect->record.program;
  ASSERT_NE(program, 0u);
  EXPECT_EQ(effect->record.vertexShader, vertex->shader);
  EXPECT_EQ(effect->record.fragmentShader, fragment->shader);
  EXPECT_EQ(effect->record.uniformCount, 1);

  // Program names are compared because a new link would show as a new name; equal shader names in
  // the record mean there is nothing to do.
  linkEffectDefinition(effect, vertexSource);
  EXPECT_EQ(effect->record.program, program) << "same shaders: no new link";

  compileShader(fragment);  // a new GL shader for the same node
  linkEffectDefinition(effect, vertexSource);
  EXPECT_NE(effect->record.program, program);
  EXPECT_EQ(effect->record.fragmentShader, fragment->shader);
}

TEST_F(ProgramLinking, UseProgramRecordUploadsParametersSizeAndMatrices) {
  ZProgramNode* program = linkedProgram(nodes, R"(
uniform float fScale;
uniform int iCount;
uniform vec3 vDirection;
uniform vec4 cTint;
uniform float rtWidth;
uniform float rtHeight;
void main() { gl_FragColor = cTint * fScale * rtWidth * rtHeight + vec4(vDirection, float(iCount)); }
)");
  ProgramRecord* r = &program->record;
  ASSERT_EQ(r->uniformCount, 4);
  ZNode* node = nodes.keep(new ZNode(3, 35, "eee"));
  // The node's own parameters take indices 0 and 1, so those made from the uniform table start at
  // 2. useProgramRecord below must get the same 2, or it would read the wrong parameters.
  rebuildParameters(node, *r, 2);
  for (int i = 0; i < r->uniformCount; ++i) {
    ZParam* p = node->params[2 + i];
    // Every parameter gets a value in all three fields, so the uploaded one shows which field the
    // uniform's kind selected. The vector is 0.25, 0.5, 0.75, 1, hence 1 for cTint's fourth
    // component and 0.75 for vDirection's third.
    p->floatValue = 1.5f;
    p->intValue = 7;
    for (int k = 0; k < 4; ++k) p->vectorValue[k] = 0.25f * (k + 1);
  }
  // Edges away from zero show that the size is a difference: 110 - 10 = 100 wide and 70 - 20 = 50
  // high.
  rc()->viewLeft = 10;
  rc()->viewRight = 110;
  rc()->viewBottom = 20;
  rc()->viewTop = 70;
  // Only a non-null mark, as the node is no ZMaterial. Using a record directly has to clear the
  // current material, because the program in use no longer comes from it.
  rc()->currentMaterial = reinterpret_cast<ZMaterial*>(node);

  useProgramRecord(r, node, 2);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<unsigned>(current), r->program);
  EXPECT_EQ(rc()->currentProgram, r->program);
  EXPECT_EQ(rc()->currentRecord, r);
  EXPECT_EQ(rc()->currentMaterial, nullptr);

  const unsigned p = r->program;
  EXPECT_FLOAT_EQ(uniformFloat(p, glGetUniformLocation(p, "fScale")), 1.5f);
  EXPECT_EQ(uniformInt(p, glGetUniformLocation(p, "iCount")), 7);
  EXPECT_FLOAT_EQ(uniformFloat(p, glGetUniformLocation(p, "rtWidth")), 100.0f);
  EXPECT_FLOAT_EQ(uniformFloat(p, glGetUniformLocation(p, "rtHeight")), 50.0f);
  // uniformFloat has room for one float, and glGetUniformfv writes every component of a vector, so
  // vectors need arrays of their own.
  static auto getv = reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platform::glProcAddress("glGetUniformfv"));
  float tint[4] = {};
  getv(p, glGetUniformLocation(p, "cTint"), tint);
  EXPECT_FLOAT_EQ(tint[3], 1.0f);
  float direction[3] = {};
  getv(p, glGetUniformLocation(p, "vDirection"), direction);
  EXPECT_FLOAT_EQ(direction[2], 0.75f);

  // Inside a render target the size is the target's.
  pushRenderTarget(64, 32, 3, 0, 1, renderTargetKey(64, 32, 3, 0, 1));
  useProgramRecord(r, node, 2);
  popRenderTarget();
  // Reading after the pop is fine, since uniform values are stored in the program object and not
  // in the target.
  EXPECT_FLOAT_EQ(uniformFloat(p, glGetUniformLocation(p, "rtWidth")), 64.0f);
  EXPECT_FLOAT_EQ(uniformFloat(p, glGetUniformLocation(p, "rtHeight")), 32.0f);
}

TEST_F(InputTextures, GradientWithoutPermutationTakesUnitZeroAndInputsFollow) {
  ZProgramNode* program = linkedProgram(nodes, R"(
uniform sampler2D gradTexture;
uniform sampler2D input0;
uniform int input0active;
void main() { gl_FragColor = texture2D(gradTexture, vec2(0.0)) + texture2D(input0, vec2(0.0)) * float(input0active); }
)");
  ProgramRecord* r = &program->record;
  const unsigned texture = newTexture();
  ZNode* material = nodes.keep(new ZNode(3, 35, "eee"));
  // Input 0 is the program itself, so the shader's input0 is the node's input 1; that is the 1
  // passed to bindInputTextures.
  setInputs(material, {program, textureSource(nodes, texture)});

  useProgramRecord(r, material, 3);
  bindInputTextures(r, material, 1);
  const unsigned p = r->program;
  EXPECT_EQ(uniformInt(p, r->builtinLocations[kGradTexture]), 0);
  EXPECT_EQ(uniformInt(p, r->inputLocations[0]), 1);
  EXPECT_EQ(uniformInt(p, r->inputActiveLocations[0]), 1);
  EXPECT_EQ(rc()->boundTexture[0], rc()->gradTexture);
  EXPECT_EQ(rc()->boundTexture[1], texture);
  // Inputs are sampled repeating and linear; the noise textures keep their own modes.
  EXPECT_EQ(rc()->wrapCache[texture], kWrapRepeat);
  EXPECT_EQ(rc()->filterCache[texture], kFilterLinear);
  EXPECT_EQ(rc()->filterCache[rc()->gradTexture], kFilterNearest);
  // Inputs 1 to 3 have no sampler: units 2 and 3 stay off.
  EXPECT_EQ(rc()->boundTexture[2], 0u);
  EXPECT_EQ(rc()->boundTexture[3], 0u);
}

TEST_F(InputTextures, AbsentInputStillUsesItsUnitAndEmptyLinksGetTheBlankTexture) {
  ZProgramNode* program = linkedProgram(nodes, R"(
uniform sampler2D permTexture;
uniform sampler2D input1;
uniform sampler2D input2;
uniform int input1active;
uniform int input2active;
void main() {
  gl_FragColor = texture2D(permTexture, vec2(0.0)) + texture2D(input1, vec2(0.0)) * float(input1active)
               + texture2D(input2, vec2(0.0)) * float(input2active);
}
)");
  ProgramRecord* r = &program->record;
  ASSERT_EQ(r->inputLocations[0], -1);
  ZNode* scalar = nodes.keep(new ZNode(6, 90, "", kOutputScalar));  // an input that yields no texture
  ZNode* node = nodes.keep(new ZNode(4, 181, ""));
  // Covers three kinds of input: 0 has a texture but no sampler in the shader, 1 has a sampler but
  // its node gives no texture, and 2 has a sampler but no node.
  setInputs(node, {textureSource(nodes, newTexture()), scalar});  // input 2 has no link at all

  // Unit 1 holds a texture beforehand; input 0's unit must be switched off.
  bindTexture(newTexture(), 1);
  useProgramRecord(r, node, 0);
  bindInputTextures(r, node, 0);
  const unsigned p = r->program;
  EXPECT_EQ(uniformInt(p, r->builtinLocations[kPermTexture]), 0);
  EXPECT_EQ(rc()->boundTexture[0], rc()->permTexture);
  EXPECT_EQ(rc()->boundTexture[1], 0u) << "input0 is absent: its unit is switched off";
  // Units are counted by position, not by use: the permutation texture has 0, the absent input0
  // still takes 1, so input1 lands on 2 and input2 on 3.
  EXPECT_EQ(uniformInt(p, r->inputLocations[1]), 2);
  EXPECT_EQ(uniformInt(p, r->inputLocations[2]), 3);
  EXPECT_EQ(rc()->boundTexture[2], rc()->blankTexture);
  EXPECT_EQ(rc()->boundTexture[3], rc()->blankTexture);
  // The blank texture gives the sampler something to read, and the flag of 0 tells the shader that
  // no real input is there.
  EXPECT_EQ(uniformInt(p, r->inputActiveLocations[1]), 0);
  EXPECT_EQ(uniformInt(p, r->inputActiveLocations[2]), 0);
  // GL_TEXTURE_2D is enabled per unit and glIsEnabled asks about the active one, so unit 1 has to
  // be selected first.
  glActiveTexture(GL_TEXTURE1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace
