// The show's own scene, content/show.scene, compiled: the shape the loader and the show rely
// on, and every node type its scenes are made of.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "contentc/SceneCompiler.h"
#include "contentc/TextFile.h"

namespace {

const std::filesystem::path kContent = std::filesystem::path(SILLOW_SOURCE_DIR) / "content";

CompiledScene compileShow() {
  std::string text, error;
  CompiledScene scene;
  EXPECT_TRUE(readTextFile((kContent / "show.scene").string(), &text));
  EXPECT_TRUE(compileScene(text, "show.scene", (kContent / "shaders").string(), scene, error)) << error;
  return scene;
}

std::string shaderFile(const std::string& name) {
  std::string text;
  EXPECT_TRUE(readTextFile((kContent / "shaders" / name).string(), &text)) << name;
  return text;
}

// The type id of the node at (column, row) of the page, or -1.
int typeAt(const CompiledScene& scene, int page, int column, int row) {
  size_t first = 0;
  for (int p = 0; p < page; ++p) first += scene.pageNodeCounts[p];
  for (size_t i = first; i < first + scene.pageNodeCounts[page]; ++i) {
    const uint8_t* record = &scene.sceneNodeRecords[4 * i];
    if (record[2] == column && record[3] == row) return record[0];
  }
  return -1;
}

const char* const kOperators[] = {"CircleGen", "CircleWaver", "DirectionalBlur", "Invert",   "LinearColor", "Mix",
                                  "Offset",    "Overlay",     "PerlinNoise",     "Supershape", "Threshold", "TransformColor"};

}  // namespace

// The shader texts in their numbering: the operator vertex shader, the twelve operators in
// their order, the thirteen scene texts as the six programs take them (texts 0 to 25), then the
// lit-surface programs, the edge smoothing and the two backdrops, which come after them.
TEST(ShowSceneTest, ShaderTextsComeInTheirNumbering) {
  CompiledScene scene = compileShow();
  std::vector<std::string> files = {"op_vertex.glsl"};
  for (const char* name : kOperators) files.push_back(std::string(name) + ".glsl");
  for (const char* name :
       {"billboard_vertex.glsl", "faded_texture_fragment.glsl", "plain_vertex.glsl", "lit_colour_fragment.glsl",
        "falling_instances_vertex.glsl", "sky_scattering_fragment.glsl", "simplex_noise4_library.glsl",
        "noise_displacement_vertex.glsl", "sky_scattering_fragment.glsl", "plain_vertex.glsl",
        "sky_scattering_fragment.glsl", "tunnel_flow_vertex.glsl", "sky_scattering_fragment.glsl",
        "plain_vertex.glsl", "lit_surface_fragment.glsl", "falling_instances_vertex.glsl", "lit_surface_fragment.glsl",
        "displaced_lit_vertex.glsl", "lit_surface_fragment.glsl", "tunnel_flow_vertex.glsl",
        "lit_surface_fragment.glsl", "EdgeSmooth.glsl", "backdrop_vertex.glsl", "backdrop_fragment.glsl",
        "backdrop_vertex.glsl", "backdrop_scaled_fragment.glsl"})
    files.push_back(name);
  ASSERT_EQ(scene.shaderSources.size(), files.size());
  for (size_t k = 0; k < files.size(); ++k) EXPECT_EQ(scene.shaderSources[k], shaderFile(files[k])) << "text " << k;
}

// Twelve effect definitions in the operators' order, the edge smoothing's, then the four lines
// of text, the title among them; the root, a condition, at page 8, cell (1, 40); the operator
// vertex source at page 0, cell (0, 1); six scene programs after the twelve definitions, then
// the four lit-surface programs, the edge smoothing's definition and the two backdrops.
TEST(ShowSceneTest, StringsRootAndProgramsHaveTheShowsShape) {
  CompiledScene scene = compileShow();
  ASSERT_EQ(scene.stringValues.size(), 17u);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(scene.stringValues[k], kOperators[k]);
  EXPECT_EQ(scene.stringValues[12], "EdgeSmooth");
  EXPECT_EQ(scene.stringValues[13], "Sillow");
  EXPECT_EQ(std::set<std::string>(scene.stringValues.begin() + 13, scene.stringValues.end()).size(), 4u);
  EXPECT_EQ(typeAt(scene, 8, 1, 40), 5);
  EXPECT_EQ(typeAt(scene, 0, 0, 1), 0);
  EXPECT_EQ(typeAt(scene, 0, 0, 0), 31);
  ASSERT_EQ(scene.programNameCounts.size(), 25u);
  const std::vector<int8_t> sceneProgramNames(scene.programNameCounts.begin() + 12, scene.programNameCounts.end());
  EXPECT_EQ(sceneProgramNames, (std::vector<int8_t>{0, 2, 11, 12, 9, 10, 8, 10, 11, 9, 6, 0, 1}));
}

// Every kind of node the show is made of: scenes, meshes, text, programs, targets and
// operators, caches, conditions on the song, note sync and noise. Losing one of them from the
// scene means a part of the show no longer plays.
TEST(ShowSceneTest, UsesEveryNodeTypeOfTheShow) {
  CompiledScene scene = compileShow();
  std::set<int> present;
  for (size_t i = 0; i < scene.sceneNodeRecords.size(); i += 4) present.insert(scene.sceneNodeRecords[i]);
  const struct {
    int type;
    const char* name;
  } used[] = {{1, "Function"},      {2, "Call"},           {3, "CacheOnce"},      {4, "CachePerFrame"},
              {5, "If"},            {31, "VertexShader"},  {32, "FragmentShader"}, {33, "ShaderLibrary"},
              {34, "Program"},      {35, "Material"},      {40, "Camera"},         {41, "RenderTarget"},
              {42, "TextureTarget"}, {43, "GetTexture"},   {50, "LookAt"},         {75, "VectorTuple"},
              {91, "Time"},         {115, "Noise"},        {116, "FractalNoise"},  {120, "SmoothStep"},
              {130, "Cube"},
              {131, "SuperEllipsoid"}, {132, "SubDivSphere"}, {133, "FullscreenQuad"}, {135, "Plane"},
              {136, "Text"},        {137, "Supershape"},   {138, "Spawn"},         {170, "SyncEvent"},
              {171, "SyncReached"}, {173, "SyncSince"},    {180, "EffectDefinition"}, {181, "PPEffect"}};
  for (const auto& u : used) EXPECT_TRUE(present.count(u.type)) << u.name << " (" << u.type << ") is missing";
}
