#pragma once
// The tools' report of a scene load: a shader's GL info log with every "0:LINE(COL)" place
// turned into the file and line it came from, a link log naming its program, and each
// uniform a program lacks, once per program and name, with the lines that name it.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "contentc/SceneCompiler.h"
#include "render/LoadMessages.h"

// Rewrites the places of a GL info log over `texts`, compiled one after the other, onto
// their origins ("FILE:LINE:COL: ..."); a text without an origin is named by `fallback`
// and its index ("shader text 13:LINE:COL"). Lines of the log without a place stay as they are.
// `allTexts` are the scene's shader texts, `origins` theirs (may be empty).
std::string mapShaderLog(const std::string& log, const std::vector<const char*>& texts,
                         const std::vector<const char*>& allTexts, const std::vector<ShaderOrigin>& origins);

class SceneMessages : public LoadMessages {
 public:
  using Sink = std::function<void(const std::string&)>;
  // `compiled` is the compiled form of `sceneFile`; null (and no file) for the built-in scene.
  SceneMessages(const PackedScene& packed, const CompiledScene* compiled, std::string sceneFile, Sink sink);

  void shaderLog(ZShader& shader, const char* log) override;
  void linkLog(ZNode& program, const char* log) override;
  void missingUniform(ZNode& user, const char* uniform) override;

  // Whether a shader failed to compile or a program to link.
  bool failed() const { return failed_; }
  // The warnings given: the missing uniforms reported.
  int warnings() const { return warnings_; }

 private:
  // "file:line: TAGthe Program" for a node of the loaded scene.
  std::string place(ZNode* node, const std::string& tag = "") const;

  std::vector<const char*> texts_;
  std::vector<ShaderOrigin> origins_;
  std::vector<int> nodeLines_;
  std::vector<std::string> warned_;  // the compiler's warnings
  std::string file_;
  Sink sink_;
  std::set<std::pair<ZNode*, std::string>> reported_;
  bool failed_ = false;
  int warnings_ = 0;
};
