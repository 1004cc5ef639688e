// libFuzzer target for the scene compiler. A source that compiles must dump to a source that
// compiles to the same arrays, and the arrays must load (test backend, no GL).

#include <string>

#include "contentc/SceneCompiler.h"
#include "factories/FakeShaderBackend.h"
#include "factories/SceneLoader.h"
#include "fuzz/FuzzFailure.h"

namespace {

// Hands every linked program (in link order, which is the order of the stored name lists)
// exactly the uniforms its editor names ask for.
class NamedUniformsBackend : public FakeShaderBackend {
 public:
  explicit NamedUniformsBackend(const CompiledScene& scene) {
    size_t name = 0;
    for (int8_t count : scene.programNameCounts) {
      lists_.emplace_back();
      for (int k = 0; k < count && name < scene.programNames.size(); ++k) lists_.back().push_back(scene.programNames[name++]);
    }
  }
  void linkProgramNode(ZProgramNode* node) override { fill(node->record, next()); }
  void linkEffectDefinition(ZCreatePPEffect* node, ZNode*) override { fill(node->record, next()); }

 private:
  std::vector<std::string> next() { return next_ < lists_.size() ? lists_[next_++] : std::vector<std::string>(); }
  std::vector<std::vector<std::string>> lists_;
  size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CompiledScene first;
  std::string error;
  if (!compileScene(text, "fuzz.scene", SILLOW_SOURCE_DIR "/content/shaders", first, error)) return 0;

  const std::string dumped = dumpScene(first.packed());
  CompiledScene second;
  if (!compileScene(dumped, "dump.scene", "/nonexistent", second, error)) fuzzFailure("the dump does not compile:", error + "\n" + dumped);
  if (sceneCppSource(second) != sceneCppSource(first)) fuzzFailure("the dump compiles to other arrays:", dumped);

  gSceneMessage = [](const char*) {};
  NamedUniformsBackend backend(first);
  gScene = nullptr;
  loadScene(first.packed(), backend);
  destroyScene(gScene);
  gScene = nullptr;
  return 0;
}
