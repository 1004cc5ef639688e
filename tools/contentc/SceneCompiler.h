#pragma once
// Scene content compiler: readable scene text (see content/README.md) to the packed scene
// arrays, the arrays back to text, and the generated C++ that defines kBuiltinScene.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/PackedScene.h"

struct SceneModel;

// Where a shader text came from: a file of its own (first line 1) or the lines of an inline
// text in the scene.
struct ShaderOrigin {
  std::string file;
  int firstLine = 1;
};

// The packed arrays of one scene, owned; packed() views them in the loader's layout.
class CompiledScene {
 public:
  std::vector<int32_t> pageNodeCounts = std::vector<int32_t>(PackedScene::kPageCount, 0);
  std::vector<uint8_t> sceneNodeRecords;
  std::vector<uint16_t> callLinks;
  std::vector<uint16_t> shaderLinks;
  std::vector<std::string> shaderSources;
  std::vector<uint8_t> effectRefs;
  std::vector<int8_t> programNameCounts;
  std::vector<std::string> programNames;
  std::vector<float> floatValues;
  std::vector<int32_t> intValues;
  std::vector<float> vectorValues;  // 3 per vector
  std::vector<float> colorValues;   // 4 per colour
  std::vector<std::string> stringValues;
  std::vector<uint16_t> driverRefs;
  std::vector<float> driverScales;
  std::vector<ShaderOrigin> shaderOrigins;  // one per shader text; not packed
  std::vector<int> nodeLines;               // the source line of each node record; not packed
  std::vector<std::string> warnings;        // "file:line: warning: ..." of the content checks

  // Valid while this object lives and its arrays are unchanged.
  PackedScene packed() const;

 private:
  mutable std::vector<const char*> shaderSourcePointers_, programNamePointers_, stringPointers_;
};

// Compiles scene text. fileName is used in messages; shader files named by the text are looked
// up beside fileName, then in shaderDir. On error returns false with "file:line: message" in error.
bool compileScene(const std::string& text, const std::string& fileName, const std::string& shaderDir,
                  CompiledScene& out, std::string& error);

// Writes packed arrays back as scene text (shader texts inline) that compiles to the same arrays.
std::string dumpScene(const PackedScene& packed);

// The generated C++ source defining kBuiltinScene.
std::string sceneCppSource(const CompiledScene& scene);

// Compiles a scene file into generated C++ (shaders from the folder "shaders" beside it); the
// scene must have the show's root, a node at page 8, cell (1, 40). Returns 0 on success, 1
// after printing "file:line: message" to stderr (nothing written).
int compileSceneFile(const std::string& input, const std::string& output);

// Building blocks of the above.
bool readSceneText(const std::string& text, const std::string& fileName, const std::string& shaderDir,
                   SceneModel& model, std::string& error);
std::string writeSceneText(const SceneModel& model);
CompiledScene packScene(const SceneModel& model);
SceneModel unpackScene(const PackedScene& packed);
