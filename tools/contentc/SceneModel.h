#pragma once
// The content compiler's view of a scene: nodes in record order (pages, then rows, then
// columns) with every parameter value the packed arrays store. Both the text reader and
// the array unpacker build it; the text writer and the packer consume it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SceneParam {
  std::string name;
  char kind = 'f';  // the kind letters of SceneNodeTable.h
  bool linkable = false;
  float floatValue = 0.0f;
  int32_t intValue = 0;
  float vectorValue[4] = {0, 0, 0, 0};  // vectors use the first three
  std::string text;
  int function = 0;  // kind L: function index, 0 for none
  int driver = 0;    // linkable: function index, 0 for none
  float driverScale = 1.0f;
};

struct SceneNode {
  int type = 0;
  int page = 0;
  int column = 0;
  int row = 0;
  int span = 1;
  int line = 0;  // source line, for messages
  std::string functionName;               // function nodes
  int effect = -1;                        // post effects: index into the effect definitions
  std::vector<std::string> uniformNames;  // program nodes and effect definitions
  std::string source;                     // shader nodes
  std::string sourceFile;                 // the file the source was read from, or the scene's own
  int sourceLine = 0;                     // the line of that file where the source starts
  std::vector<SceneParam> params;         // own parameters, then one per program uniform
};

struct SceneModel {
  static constexpr int kPageCount = 9;
  static constexpr int kPageWidth = 64;
  static constexpr int kPageHeight = 64;
  static constexpr int kMaxInputs = 16;
  // A program record keeps 20 custom uniforms, each name shorter than 50 bytes.
  static constexpr int kMaxUniformNames = 20;
  static constexpr size_t kMaxUniformNameBytes = 49;

  std::vector<SceneNode> nodes;

  // Indices of the function nodes (function index k is entry k - 1) and of the effect definitions.
  std::vector<int> functionNodes() const;
  std::vector<int> effectDefinitionNodes() const;
  // The node indices that each node's inputs resolve to when the loader links the grid
  // (pass nodes and calls followed, a function not yet linked giving none), at most 16.
  // earlyCalls, when given, receives each call that stood for nothing because its function
  // was not yet linked, as (node below, call).
  std::vector<std::vector<int>> resolvedInputs(std::vector<std::pair<int, int>>* earlyCalls = nullptr) const;
  // The first of them, -1 for none.
  std::vector<int> resolvedFirstInputs() const;
  // The nodes of a cycle in what evaluating a node evaluates (its inputs, a call's function,
  // the nodes that drive its parameters), first node repeated at the end; empty when none.
  std::vector<int> evaluationCycle() const;
  // The uniform names whose values a program-based node stores: those of the program its
  // first input resolves to (material) or of its effect definition (post effect).
  const std::vector<std::string>* uniformNamesOf(int node, const std::vector<int>& firstInputs) const;
};

// The parameter that a program uniform of this name becomes: its kind from the name's first letter.
// Returns false for a name without a kind prefix.
bool uniformParam(const std::string& name, SceneParam& param);
