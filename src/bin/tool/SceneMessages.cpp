/*
 * Turns what the scene loader reports about shaders and programs into messages for the sink, with
 * places in the scene's source files where these are known. The constructor copies the compiler's
 * origins, node lines and warnings; without a compiled scene these stay empty and messages fall
 * back to text and node indices. Compile and link errors set failed_, while a missing uniform adds
 * to warnings_ unless it was reported before or the compiler already warned of it.
 */
#include "SceneMessages.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "contentc/SceneChecks.h"
#include "factories/SceneNodeTable.h"
#include "render/ProgramNodes.h"
#include "render/Shaders.h"
#include "scene/NodeTypes.h"
#include "scene/ZNode.h"

std::string mapShaderLog(const std::string& log, const std::vector<const char*>& texts,
                         const std::vector<const char*>& allTexts, const std::vector<ShaderOrigin>& origins) {
  // GL numbers the lines of the texts as one: each text starts where the one before ended.
  std::vector<int> firstLines;
  int line = 1;
  for (const char* text : texts) {
    firstLines.push_back(line);
    line += static_cast<int>(std::count(text, text + std::char_traits<char>::length(text), '\n'));
  }
  static const std::regex kPlace(R"(^(\d+):(\d+)\((\d+)\): (.*)$)");
  std::istringstream in(log);
  std::string row, out;
  while (std::getline(in, row)) {
    std::smatch m;
    if (!texts.empty() && std::regex_match(row, m, kPlace)) {
      const int at = std::stoi(m[2]);
      // Searches back from the last text to the one that starts at or before the line. Text 0
      // takes whatever is left, so k stays a valid index.
      size_t k = texts.size() - 1;
      while (k > 0 && firstLines[k] > at) --k;
      const int local = at - firstLines[k] + 1;
      // Compares pointers, not contents, so `texts` must hold the very pointers that are in
      // `allTexts`. A text that is not found gets the index allTexts.size().
      const size_t index = std::find(allTexts.begin(), allTexts.end(), texts[k]) - allTexts.begin();
      if (index < origins.size() && !origins[index].file.empty()) {
        row = origins[index].file + ":" + std::to_string(origins[index].firstLine + local - 1) + ":" + m[3].str() +
              ": " + m[4].str();
      } else {
        row = "shader text " + std::to_string(index) + ":" + std::to_string(local) + ":" + m[3].str() + ": " + m[4].str();
      }
    }
    if (!row.empty()) out += (out.empty() ? "" : "\n") + row;
  }
  return out;
}

SceneMessages::SceneMessages(const PackedScene& packed, const CompiledScene* compiled, std::string sceneFile, Sink sink)
    : texts_(packed.shaderSources, packed.shaderSources + packed.shaderSourceCount),
      file_(std::move(sceneFile)),
      sink_(std::move(sink)) {
  if (compiled) {
    origins_ = compiled->shaderOrigins;
    nodeLines_ = compiled->nodeLines;
    warned_ = compiled->warnings;
  }
}

std::string SceneMessages::place(ZNode* node, const std::string& tag) const {
  const SceneNodeType* type = nodeTypeById(node->typeId);
  const std::string name = type ? type->name : "node " + std::to_string(node->typeId);
  // The loader creates the nodes in record order, which the iterator visits.
  SceneIterator nodes(gScene);
  // The node's position in the iteration is its index into nodeLines_, so this holds only while
  // the nodes keep the order of their records.
  size_t index = 0;
  for (ZNode* n = nodes.next(); n && n != node; n = nodes.next()) ++index;
  if (index < nodeLines_.size()) return file_ + ":" + std::to_string(nodeLines_[index]) + ": " + tag + "the " + name;
  return tag + "the built-in scene's " + name + " (node " + std::to_string(index) + ")";
}

void SceneMessages::shaderLog(ZShader& shader, const char* log) {
  failed_ = true;
  sink_(place(&shader) + " does not compile:\n" + mapShaderLog(log, shaderTexts(&shader), texts_, origins_));
}

void SceneMessages::linkLog(ZNode& program, const char* log) {
  failed_ = true;
  std::string text = log;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  sink_(place(&program) + " does not link" + (text.empty() ? "" : ":\n" + text));
}

void SceneMessages::missingUniform(ZNode& user, const char* uniform) {
  // A material is not a program itself: its program is its first input. Other users are taken as
  // the program.
  ZNode* program = user.typeId == kMaterial ? resolve(user.input(0)) : &user;
  // A program that failed to link has no uniforms at all; its log said why.
  if (!program || (program->typeId == kProgram && static_cast<ZProgramNode*>(program)->record.error)) return;
  // insert() tells whether the pair is new, so several materials sharing a program give one
  // warning per name.
  if (!reported_.insert({program, uniform}).second) return;
  // The content check already said it of a name that no shader text declares, or of every
  // name of a program that lacks a shader.
  const std::string undeclared = "lists uniform '" + std::string(uniform) + "', which none of its shader texts";
  // The place serves as a prefix to find the compiler's warnings about the same node. This and the
  // two phrases searched for must match the compiler's wording, or a uniform is reported twice.
  const std::string at = place(program, "warning: ");
  for (const std::string& w : warned_)
    if (w.rfind(at, 0) == 0 &&
        (w.find(undeclared) != std::string::npos || w.find(" among its inputs: a Program links") != std::string::npos))
      return;
  ++warnings_;
  sink_(place(program, "warning: ") + " lists uniform '" + uniform + "', which its linked program does not have: " +
        missingUniformEffect() +
        "; use it in one of its shaders (the GLSL compiler drops a uniform that nothing reads) or take it off the "
        "'uniforms' line");
}
