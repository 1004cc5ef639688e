#pragma once
// A shader backend for loader tests and the scene fuzz target: no GL, programs get their
// custom uniforms from tables.

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gpu/ProgramRecord.h"
#include "render/ShaderBackend.h"
#include "render/Shaders.h"
#include "texgen/ZPPEffect.h"

// Links programs without GL: the custom uniforms of a program come from a table keyed by its
// fragment shader's source, those of effect definitions from a list in link order.
class FakeShaderBackend : public ShaderBackend {
 public:
  std::map<std::string, std::vector<std::string>> programUniforms;
  std::vector<std::vector<std::string>> effectUniforms;
  std::vector<ZShader*> compiled;
  std::vector<ZNode*> linked;
  std::vector<ZNode*> vertexSources;

  void compileShader(ZShader* shader) override {
    compiled.push_back(shader);
    shader->shader = 100 + static_cast<unsigned>(compiled.size());
  }
  void linkProgramNode(ZProgramNode* node) override {
    linked.push_back(node);
    ZNode* input = resolve(node->input(1));
    auto* fragment = input && input->typeId >= 31 && input->typeId <= 33 ? static_cast<ZShader*>(input) : nullptr;
    fill(node->record, fragment ? programUniforms[fragment->source] : std::vector<std::string>());
  }
  void linkEffectDefinition(ZCreatePPEffect* node, ZNode* operatorVertexSource) override {
    linked.push_back(node);
    vertexSources.push_back(operatorVertexSource);
    size_t index = vertexSources.size() - 1;
    fill(node->record, index < effectUniforms.size() ? effectUniforms[index] : std::vector<std::string>());
  }

 protected:
  // Up to 20 uniforms, kinds from the names' first letters.
  void fill(ProgramRecord& record, const std::vector<std::string>& names) {
    record.program = nextProgram_++;
    record.uniformCount = static_cast<int>(std::min<size_t>(names.size(), ProgramRecord::kMaxCustomUniforms));
    for (int i = 0; i < record.uniformCount; ++i) {
      UniformEntry& u = record.customUniforms[i];
      std::strncpy(u.name, names[i].c_str(), sizeof(u.name) - 1);
      u.location = static_cast<int>(i);
      switch (names[i][0]) {
        case 'f': u.kind = kUniformFloat; break;
        case 'i': u.kind = kUniformInt; break;
        case 'v': u.kind = kUniformVec3; break;
        case 'c': u.kind = kUniformColor; break;
      }
    }
  }

 private:
  unsigned nextProgram_ = 1;
};
