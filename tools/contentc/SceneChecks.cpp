#include "contentc/SceneChecks.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "contentc/SceneModel.h"
#include "contentc/Suggestions.h"
#include "factories/SceneNodeTable.h"
#include "gpu/ProgramRecord.h"
#include "scene/NodeTypes.h"

namespace {

constexpr int kRootPage = 8, kRootColumn = 1, kRootRow = 40;
constexpr int kCamera = 40, kLookAt = 50, kFirstTransform = 10, kLastTransform = 22, kSpawn = 138;

std::string describe(const SceneNode& n) {
  return nodeTypeById(n.type)->name + " at page " + std::to_string(n.page) + " (" + std::to_string(n.column) + ", " +
         std::to_string(n.row) + ")";
}

// Drawing nodes: meshes and text (a spawn draws what is above it), texture operators.
bool draws(int type) { return (type >= kFirstMeshNode && type <= kLastMeshNode && type != kSpawn) || type >= kFirstPPEffect; }

// A shader text of a program and where it came from.
struct ShaderText {
  const SceneNode* node;
  // The text with its comments blanked out (line breaks kept), so that a comment's words
  // are neither declarations nor calls.
  std::string code;
};

std::string withoutComments(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '/' || (out[i + 1] != '/' && out[i + 1] != '*')) continue;
    const bool line = out[i + 1] == '/';
    size_t end = line ? out.find('\n', i) : out.find("*/", i + 2);
    end = end == std::string::npos ? out.size() : line ? end : end + 2;
    for (size_t k = i; k < end; ++k)
      if (out[k] != '\n') out[k] = ' ';
    i = end - 1;
  }
  return out;
}

// Where an offset of a shader text lies: its file (or the scene's lines of an inline text).
Diagnostic placeIn(const ShaderText& t, size_t offset, const std::string& message) {
  const int line = t.node->sourceLine + static_cast<int>(std::count(t.code.begin(), t.code.begin() + offset, '\n'));
  return {line, message, t.node->sourceFile};
}

struct UniformDeclaration {
  std::string type, name;
  size_t offset;
};

// Every "uniform TYPE NAME[, NAME...];" of a text.
std::vector<UniformDeclaration> uniformDeclarations(const std::string& code) {
  static const std::regex declaration("\\buniform\\s+(?:(?:lowp|mediump|highp)\\s+)?(\\w+)\\s+([^;]*);");
  static const std::regex declarator("^\\s*(\\w+)");
  std::vector<UniformDeclaration> out;
  for (auto m = std::sregex_iterator(code.begin(), code.end(), declaration); m != std::sregex_iterator(); ++m) {
    std::stringstream names((*m)[2].str());
    std::string part;
    std::smatch name;
    while (std::getline(names, part, ','))
      if (std::regex_search(part, name, declarator))
        out.push_back({(*m)[1].str(), name[1].str(), static_cast<size_t>(m->position(0))});
  }
  return out;
}

// The GLSL type the engine feeds a program's own uniform, by its kind letter.
const char* fedType(char kind) {
  switch (kind) {
    case 'f': return "float";
    case 'i': return "int";
    case 'v': return "vec3";
    case 'c': return "vec4";
  }
  return "";
}

// Fixed-function matrices, which see none of the engine's cameras and transforms (they stay
// the identity), and what to use instead.
struct FixedFunction {
  const char* name;
  const char* instead;
};
const FixedFunction kFixedFunctions[] = {
    {"ftransform", "nothing lands in view; write gl_Position = modelViewProjectionMatrix * gl_Vertex; with "
                   "uniform mat4 modelViewProjectionMatrix;"},
    {"gl_ModelViewProjectionMatrix", "nothing lands in view; declare uniform mat4 modelViewProjectionMatrix; and use that"},
    {"gl_ModelViewMatrix", "declare uniform mat4 modelViewMatrix; and use that"},
    {"gl_ProjectionMatrix", "declare uniform mat4 projectionMatrix; and use that"},
    {"gl_NormalMatrix", "declare uniform mat3 normalMatrix; and use that"},
};

// A scene program's text that reaches for the fixed-function matrices: once per name.
void checkFixedFunction(const ShaderText& t, std::vector<Diagnostic>& warnings) {
  for (const FixedFunction& f : kFixedFunctions) {
    std::smatch m;
    if (!std::regex_search(t.code, m, std::regex(std::string("\\b") + f.name + "\\b"))) continue;
    const std::string what = std::string(f.name) + (f.name == std::string("ftransform") ? "()" : "");
    warnings.push_back(placeIn(t, static_cast<size_t>(m.position(0)),
                               what + " does not see the scene's cameras and transforms (the engine keeps its own "
                                      "matrices; these stay the identity): " + f.instead));
  }
}

// The uniforms the engine fills in every program that declares them.
const std::vector<std::string>& engineFedUniforms() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const char* name : kBuiltinUniformNames) out.push_back(name);
    for (int k = 0; k < 4; ++k) {
      out.push_back("input" + std::to_string(k));
      out.push_back("input" + std::to_string(k) + "active");
    }
    return out;
  }();
  return names;
}

// A declared uniform that neither the engine feeds nor the program lists keeps GL's 0.
void checkUnfed(const ShaderText& t, const UniformDeclaration& d, const SceneNode& program,
                const std::string& programName, std::vector<Diagnostic>& warnings) {
  const std::vector<std::string>& fed = engineFedUniforms();
  if (std::find(fed.begin(), fed.end(), d.name) != fed.end() ||
      std::find(program.uniformNames.begin(), program.uniformNames.end(), d.name) != program.uniformNames.end())
    return;
  std::string hint = didYouMean(d.name, fed);
  // A fed name cut short ("modelViewProjection") is too many edits away for a slip.
  for (const std::string& name : fed)
    if (hint.empty() && d.name.size() >= 4 && name.rfind(d.name, 0) == 0) hint = " (did you mean '" + name + "'?)";
  if (hint.empty() && !std::string(fedType(d.name[0])).empty())
    hint = "; list it on the Program's 'uniforms' line and give its value on the Material";
  else if (hint.empty())
    hint = "; the engine feeds only its matrices and the other names of content/README.md's 'What the engine "
           "feeds a scene shader', and a value of your own needs a kind letter (f, i, v, c), the Program's "
           "'uniforms' line and the Material";
  warnings.push_back(placeIn(t, d.offset, "uniform '" + d.name + "' is neither fed by the engine nor listed by the " +
                                              programName + ", so it stays 0" + hint));
}

// What a Program lacks of its vertex and fragment shader, said with the way to give it: ""
// when it has both among its inputs.
std::string missingShader(const SceneModel& model, const std::vector<int>& inputs, const SceneNode& program) {
  bool vertex = false, fragment = false;
  for (int k : inputs) {
    vertex = vertex || (k >= 0 && model.nodes[k].type == kVertexShader);
    fragment = fragment || (k >= 0 && model.nodes[k].type == kFragmentShader);
  }
  if (vertex && fragment) return "";
  const std::string missing = vertex ? "FragmentShader" : fragment ? "VertexShader" : "VertexShader and no FragmentShader";
  std::string text = " has no " + missing + " among its inputs: a Program links a VertexShader and a "
                     "FragmentShader side by side in the row above it, and needs span 2 to read both";
  // The slip that most often causes it: the shader is there, beside the cells the program reads.
  for (const SceneNode& m : model.nodes) {
    if (!(vertex || fragment) || m.type != (vertex ? kFragmentShader : kVertexShader) || m.page != program.page ||
        m.row != program.row - 1)
      continue;
    if (program.span == 1 && m.column == program.column + 1)
      return text + "; span 2 takes the " + nodeTypeById(m.type)->name + " at page " + std::to_string(m.page) + " (" +
             std::to_string(m.column) + ", " + std::to_string(m.row) + ")";
    return text + "; the " + nodeTypeById(m.type)->name + " at page " + std::to_string(m.page) + " (" +
           std::to_string(m.column) + ", " + std::to_string(m.row) + ") is not among them: it links the shaders at (" +
           std::to_string(program.column) + ", " + std::to_string(m.row) + ") and (" +
           std::to_string(program.column + 1) + ", " + std::to_string(m.row) + ")";
  }
  return text;
}

}  // namespace

std::string missingUniformEffect() {
  return "its values go nowhere, and the show opens a box saying \"A parameter was missing from the shader "
         "program.\" at start-up";
}

std::vector<Diagnostic> checkScene(const SceneModel& model, int lastLine) {
  std::vector<Diagnostic> warnings;
  const std::vector<SceneNode>& nodes = model.nodes;
  const std::vector<std::vector<int>> inputs = model.resolvedInputs();
  const std::vector<int> functions = model.functionNodes();
  auto function = [&](int k) { return k >= 1 && k <= static_cast<int>(functions.size()) ? functions[k - 1] : -1; };

  int root = -1;
  bool page8 = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    page8 = page8 || nodes[i].page == kRootPage;
    if (nodes[i].page == kRootPage && nodes[i].column == kRootColumn && nodes[i].row == kRootRow) root = static_cast<int>(i);
  }
  if (!page8) {
    warnings.push_back({lastLine, "there is no page 8: the show draws the node at page 8, cell (1, 40)"});
    return warnings;
  }
  if (root < 0) {
    int nearest = -1, best = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].page != kRootPage) continue;
      // A node in the root's row is the likelier slip than one in the row of its inputs.
      const int distance = std::abs(nodes[i].column - kRootColumn) + 2 * std::abs(nodes[i].row - kRootRow);
      if (nearest < 0 || distance < best) nearest = static_cast<int>(i), best = distance;
    }
    warnings.push_back({nearest >= 0 ? nodes[nearest].line : lastLine,
                        "no node at page 8, cell (1, 40), the root the show draws" +
                            (nearest >= 0 && best <= 4 ? " (the " + describe(nodes[nearest]) + " is next to it)" : "")});
    return warnings;
  }

  // Everything evaluating the root can reach: inputs (passes and calls resolved), called and
  // linked functions, drivers, and for a texture operator its definition, which links with the
  // operator vertex text at page 0, cell (0, 1).
  const std::vector<int> definitions = model.effectDefinitionNodes();
  int operatorVertex = -1;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].page == 0 && nodes[i].column == 0 && nodes[i].row == 1) operatorVertex = static_cast<int>(i);
  std::vector<bool> reached(nodes.size(), false);
  std::vector<int> stack = {root};
  reached[root] = true;
  while (!stack.empty()) {
    const int n = stack.back();
    stack.pop_back();
    std::vector<int> next = inputs[n];
    if (isPostEffectType(nodes[n].type) && nodes[n].effect >= 0 && nodes[n].effect < static_cast<int>(definitions.size()))
      next.push_back(definitions[nodes[n].effect]);
    if (nodes[n].type == kEffectDefinition) next.push_back(operatorVertex);
    for (const SceneParam& p : nodes[n].params) {
      if (p.kind == 'L') next.push_back(function(p.function));
      if (p.linkable) next.push_back(function(p.driver));
    }
    for (int m : next)
      if (m >= 0 && !reached[m]) reached[m] = true, stack.push_back(m);
  }

  bool anyDraws = false;
  for (size_t i = 0; i < nodes.size(); ++i) anyDraws = anyDraws || (reached[i] && draws(nodes[i].type));
  if (!anyDraws)
    warnings.push_back({nodes[root].line, "nothing reachable from the root (" + describe(nodes[root]) +
                                              ") draws: no mesh, text or texture operator is among its inputs"});

  std::set<int> checkedShaders;
  std::set<std::pair<const SceneNode*, std::string>> unfedChecked;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneNode& n = nodes[i];
    const bool actsOnInputs = n.type == kLookAt || n.type == kCamera || (n.type >= kFirstTransform && n.type <= kLastTransform);
    if (reached[i] && actsOnInputs && inputs[i].empty())
      warnings.push_back({n.line, describe(n) + " has no inputs: it acts on the nodes above it, in the row before it"});
    if (reached[i] && n.type == kFunction && inputs[i].empty())
      warnings.push_back({n.line, "function '" + n.functionName + "' (" + describe(n) +
                                      ") has no input, so it gives 0: its value is its first input, the node above "
                                      "it in the row before (a Time node for the time in seconds)"});
    if (n.type != kProgram) continue;
    std::vector<ShaderText> texts;
    for (int shader : inputs[i]) {
      if (shader < 0 || !isShaderType(nodes[shader].type)) continue;
      texts.push_back({&nodes[shader], withoutComments(nodes[shader].source)});
      if (checkedShaders.insert(shader).second) checkFixedFunction(texts.back(), warnings);
      for (const SceneParam& p : nodes[shader].params)
        if (p.kind == 'L' && function(p.function) >= 0)
          for (int library : inputs[function(p.function)])
            texts.push_back({&nodes[library], withoutComments(nodes[library].source)});
    }
    for (const ShaderText& t : texts)
      for (const UniformDeclaration& d : uniformDeclarations(t.code))
        if (unfedChecked.insert({t.node, d.name}).second) checkUnfed(t, d, n, describe(n), warnings);
    // A program without one of its two shaders: said once, with what it costs its uniforms.
    std::vector<std::string> undeclared;
    for (const std::string& name : n.uniformNames) {
      bool declared = false;
      for (const ShaderText& t : texts)
        for (const UniformDeclaration& d : uniformDeclarations(t.code)) declared = declared || d.name == name;
      if (!declared) undeclared.push_back(name);
    }
    if (const std::string missing = missingShader(model, inputs[i], n); !missing.empty()) {
      std::string lost;
      for (const std::string& name : undeclared) lost += (lost.empty() ? "" : ", ") + name;
      warnings.push_back({n.line, "the " + describe(n) + missing +
                                      (lost.empty() ? "" : "; until it has both, the uniforms it lists that no shader "
                                                           "of it declares (" + lost + ") are missing: " +
                                                           missingUniformEffect())});
      continue;
    }
    for (const std::string& name : n.uniformNames)
      for (const ShaderText& t : texts)
        for (const UniformDeclaration& d : uniformDeclarations(t.code))
          if (d.name == name && d.type != fedType(name[0]))
            warnings.push_back(placeIn(t, d.offset, "uniform '" + name + "' is declared " + d.type +
                                                        ", but the engine feeds a name starting with '" + name[0] +
                                                        "' (listed by the " + describe(n) + ") as " +
                                                        fedType(name[0]) + ", so its value never arrives (f float, i "
                                                        "int, v vec3, c vec4)"));
    for (const std::string& name : undeclared)
      warnings.push_back({n.line, "the " + describe(n) + " lists uniform '" + name +
                                      "', which none of its shader texts declares: " + missingUniformEffect() +
                                      "; declare it in one of them and use it, or take it off the 'uniforms' line"});
  }

  // Unreached nodes, each group once: at the nodes no other unreached node reads. Passes,
  // calls and functions stand for other nodes and are never reached themselves.
  std::vector<bool> readByUnreached(nodes.size(), false);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!reached[i])
      for (int m : inputs[i])
        if (m >= 0) readByUnreached[m] = true;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!reached[i] && !readByUnreached[i] && nodes[i].type != kFunction && nodes[i].type != kPass &&
        nodes[i].type != kCall)
      warnings.push_back({nodes[i].line, "no path from the root reaches the " + describe(nodes[i])});
  return warnings;
}
