// The six scene programs link from their texts in content/shaders, and the uniform scan
// finds exactly the parameter names the scenes write for them, plus the built-ins they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/SceneShaderHarness.h"

namespace {

// Walks a table of vertex and fragment shader pairs, links each pair through scenegl::sceneProgram
// and checks the resulting ProgramRecord against its table row. Shader errors are checked before
// the link error, and all three before the uniforms are read. A failed ASSERT ends the whole test,
// so later rows are not tried.
struct ProgramCase {
  const char* vertex;
  const char* fragment;
  std::vector<std::string> parameters;  // in content (alphabetical) order
  std::vector<BuiltinUniform> builtins;
  bool samplesInput0;
};

const std::vector<std::string> kSky = {"fDistScale",       "fGhg", "fMieScatter",   "fPingCount", "fPlingAttack",
                                       "fRayleighScatter", "iNumInstances", "vSunColor", "vSunPos"};

// Takes its argument by value, adds the shared names and sorts again: fShare and fTime end up
// between fRayleighScatter and iNumInstances. It reads kSky while kPrograms is being initialised,
// so kSky must stay defined above that table.
std::vector<std::string> skyWith(std::vector<std::string> more) {
  more.insert(more.end(), kSky.begin(), kSky.end());
  std::sort(more.begin(), more.end());
  return more;
}

const ProgramCase kPrograms[] = {
    {"billboard_vertex", "faded_texture_fragment", {},
     {kModelViewMatrix, kModelViewProjectionMatrix, kInverseModelViewMatrix}, true},
    {"plain_vertex", "lit_colour_fragment", {"cColor", "vLightPos"},
     {kViewMatrix, kModelViewMatrix, kModelViewProjectionMatrix, kNormalMatrix}, false},
    {"falling_instances_vertex", "sky_scattering_fragment", skyWith({"fShare", "fTime"}),
     {kModelMatrix, kViewMatrix, kProjectionMatrix}, false},
    {"noise_displacement_vertex", "sky_scattering_fragment", skyWith({"fAmplitude", "fRoughness", "fTime"}),
     {kPermTexture, kGradTexture, kViewMatrix, kModelViewMatrix, kModelViewProjectionMatrix}, false},
    {"plain_vertex", "sky_scattering_fragment", kSky, {kViewMatrix, kModelViewMatrix, kModelViewProjectionMatrix},
     false},
    {"tunnel_flow_vertex", "sky_scattering_fragment", skyWith({"fTime"}),
     {kModelMatrix, kViewMatrix, kProjectionMatrix}, false},
};

TEST(ScenePrograms, LinkAndReportTheirParametersAndBuiltins) {
  requireGl();
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(std::string(c.vertex) + " + " + c.fragment);
    auto program = scenegl::sceneProgram(c.vertex, c.fragment);
    ASSERT_EQ(program->vertexError(), nullptr);
    ASSERT_EQ(program->fragmentError(), nullptr);
    const ProgramRecord& record = program->node.record;
    ASSERT_EQ(record.error, nullptr);

    std::vector<std::string> found;
    for (int i = 0; i < record.uniformCount; ++i) {
      found.push_back(record.customUniforms[i].name);
      // The name's first letter gives the expected kind: f is 0, i is 1, v is 2 and c is 3.
      // Another letter gives npos, which becomes -1.
      EXPECT_EQ(record.customUniforms[i].kind,
                static_cast<int>(std::string("fivc").find(record.customUniforms[i].name[0])))
          << record.customUniforms[i].name;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.parameters);

    // GL gives location -1 to a uniform that is not active. Only the listed built-ins are checked,
    // so an extra one goes unreported.
    for (BuiltinUniform b : c.builtins) EXPECT_NE(record.builtinLocations[b], -1) << "built-in " << b;
    EXPECT_EQ(record.inputLocations[0] != -1, c.samplesInput0);
  }
}

}  // namespace
