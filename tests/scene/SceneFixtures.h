#pragma once
// Scene test helpers: fixture scenes from tests/data/scenes compiled with the content compiler,
// and a probe node that counts its evaluations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contentc/SceneCompiler.h"
#include "contentc/TextFile.h"
#include "scene/ZNode.h"

inline std::string sceneFixtureDir() { return std::string(SILLOW_TEST_DATA_DIR) + "/scenes"; }

inline std::string readSceneFixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(readTextFile(sceneFixtureDir() + "/" + name, &text)) << "missing fixture " << name;
  return text;
}

// Compiles tests/data/scenes/NAME with shaders from tests/data/scenes/shaders.
inline CompiledScene compileSceneFixture(const std::string& name) {
  CompiledScene scene;
  std::string error;
  EXPECT_TRUE(compileScene(readSceneFixture(name), name, sceneFixtureDir() + "/shaders", scene, error)) << error;
  return scene;
}

// A value node: evaluating it counts, logs and outputs its preset record.
class ProbeNode : public ZNode {
 public:
  explicit ProbeNode(int outputKind = kOutputScalar, float scalar = 0.0f, std::vector<ProbeNode*>* log = nullptr)
      : ZNode(6, 90, "", outputKind), log_(log) {
    preset.kind = outputKind;
    preset.scalar = scalar;
  }
  void evaluate() override {
    ++evaluations;
    if (log_) log_->push_back(this);
    out = preset;
  }
  void render() override {
    ++renders;
    evaluate();
  }

  ZOutput preset;
  int evaluations = 0;
  int renders = 0;

 private:
  std::vector<ProbeNode*>* log_;
};
