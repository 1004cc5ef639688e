/*
 * Turns the cell layout of a scene's pages into a graph of node indices and answers questions
 * about that graph. Linking the grid is the base step: first inputs and the cycle search both
 * start from its result. Functions and effect definitions are addressed by their position among
 * nodes of their own type, functions from 1 and definitions from 0, so reordering nodes changes
 * what such a number refers to. Nothing is cached, so a change to the nodes shows up in the next
 * call.
 */
#include "contentc/SceneModel.h"

#include "factories/SceneNodeTable.h"
#include "scene/NodeTypes.h"

std::vector<int> SceneModel::functionNodes() const {
  std::vector<int> list;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].type == kFunction) list.push_back(static_cast<int>(i));
  return list;
}

std::vector<int> SceneModel::effectDefinitionNodes() const {
  std::vector<int> list;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].type == kEffectDefinition) list.push_back(static_cast<int>(i));
  return list;
}

std::vector<std::vector<int>> SceneModel::resolvedInputs(std::vector<std::pair<int, int>>* earlyCalls) const {
  const int cells = kPageWidth * kPageHeight;
  std::vector<int> grid(kPageCount * cells, -1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneNode& n = nodes[i];
    // Page, row and column must already be in range, as nothing checks them here. If two nodes
    // share a cell, the later one hides the earlier.
    grid[n.page * cells + n.row * kPageWidth + n.column] = static_cast<int>(i);
  }
  std::vector<int> functions = functionNodes();
  std::vector<std::vector<int>> inputs(nodes.size());
  std::vector<bool> linked(nodes.size(), false);
  // A pass or function that comes later in node order is not linked yet and gives -1, never a
  // forward link.
  auto firstOf = [&](int m) { return linked[m] && !inputs[m].empty() ? inputs[m][0] : -1; };

  // What a reference to node m from node i stands for at this point of the linking.
  auto resolveNode = [&](int m, int i) {
    const SceneNode& n = nodes[m];
    if (n.type == kPass) return firstOf(m);
    if (n.type == kCall) {
      int k = n.params.empty() ? 0 : n.params[0].function;
      if (k < 1 || k > static_cast<int>(functions.size())) return -1;
      // Records the reading node and the call node, once for each column that meets the call, so a
      // pair can repeat.
      if (earlyCalls && !linked[functions[k - 1]]) earlyCalls->emplace_back(i, m);
      return firstOf(functions[k - 1]);
    }
    return m;
  };

  // Nodes are in record order, which is the order the loader links them in.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneNode& n = nodes[i];
    if (n.row > 0) {
      const int* above = &grid[n.page * cells + (n.row - 1) * kPageWidth];
      int previous = -1;
      for (int c = n.column; c < n.column + n.span; ++c) {
        int candidate = -1;
        // The nearest occupied cell to the left decides. A node at column 2 with span 3 covers
        // column 4 (2 + 3 > 4) but not column 5.
        for (int cc = c < kPageWidth ? c : kPageWidth - 1; cc >= 0; --cc) {
          if (above[cc] < 0) continue;
          if (cc + nodes[above[cc]].span > c) candidate = above[cc];
          break;
        }
        int resolved = candidate >= 0 ? resolveNode(candidate, static_cast<int>(i)) : -1;
        // A wide input met in adjacent columns counts once; after a gap the same node can be added
        // again.
        if (resolved >= 0 && resolved != previous && inputs[i].size() < static_cast<size_t>(kMaxInputs))
          inputs[i].push_back(resolved);
        previous = resolved;
      }
    }
    linked[i] = true;
  }
  return inputs;
}

std::vector<int> SceneModel::resolvedFirstInputs() const {
  std::vector<int> first;
  for (const std::vector<int>& in : resolvedInputs()) first.push_back(in.empty() ? -1 : in[0]);
  return first;
}

std::vector<int> SceneModel::evaluationCycle() const {
  std::vector<std::vector<int>> edges = resolvedInputs();
  std::vector<int> first;
  // Taken before the loop below appends edges, which would otherwise pass for first inputs.
  for (const std::vector<int>& in : edges) first.push_back(in.empty() ? -1 : in[0]);
  std::vector<int> functions = functionNodes();
  auto function = [&](int k) { return k >= 1 && k <= static_cast<int>(functions.size()) ? functions[k - 1] : -1; };
  for (size_t i = 0; i < nodes.size(); ++i) {
    for (const SceneParam& p : nodes[i].params) {
      // A call evaluates its function; a driver evaluates what its function's first input resolves to.
      if (nodes[i].type == kCall && p.kind == 'L' && function(p.function) >= 0) edges[i].push_back(function(p.function));
      if (p.linkable && function(p.driver) >= 0 && first[function(p.driver)] >= 0)
        edges[i].push_back(first[function(p.driver)]);
    }
  }
  // Depth-first search without recursion: state 1 while a node is on the path, 2 when done.
  std::vector<int> state(nodes.size(), 0);
  // Each node serves as a start, so cycles the root cannot reach are found too.
  for (size_t root = 0; root < nodes.size(); ++root) {
    if (state[root]) continue;
    std::vector<std::pair<int, size_t>> path = {{static_cast<int>(root), 0}};
    state[root] = 1;
    while (!path.empty()) {
      auto& [node, next] = path.back();
      if (next == edges[node].size()) {
        state[node] = 2;
        path.pop_back();
        continue;
      }
      // Advances the position stored in the path; the copy in to outlives the push_back that may
      // move the entries.
      int to = edges[node][next++];
      if (state[to] == 1) {
        // With path 3, 7, 5 and an edge from 5 to 7, the result is 7, 5, 7.
        std::vector<int> cycle;
        size_t k = 0;
        while (path[k].first != to) ++k;
        for (; k < path.size(); ++k) cycle.push_back(path[k].first);
        cycle.push_back(to);
        return cycle;
      }
      if (state[to] == 0) {
        state[to] = 1;
        path.push_back({to, 0});
      }
    }
  }
  return {};
}

// firstInputs must come from the same node list. The returned pointer refers into the model's
// nodes.
const std::vector<std::string>* SceneModel::uniformNamesOf(int node, const std::vector<int>& firstInputs) const {
  const SceneNode& n = nodes[node];
  if (n.type == kMaterial) {
    int program = firstInputs[node];
    return program >= 0 && nodes[program].type == kProgram ? &nodes[program].uniformNames : nullptr;
  }
  if (isPostEffectType(n.type)) {
    std::vector<int> definitions = effectDefinitionNodes();
    if (n.effect < 0 || n.effect >= static_cast<int>(definitions.size())) return nullptr;
    return &nodes[definitions[n.effect]].uniformNames;
  }
  return nullptr;
}

// The first letter alone picks the kind; on false, param is left untouched.
bool uniformParam(const std::string& name, SceneParam& param) {
  if (name.empty()) return false;
  switch (name[0]) {
    case 'f': param.kind = 'f'; break;
    case 'i': param.kind = 'i'; break;
    case 'v': param.kind = 'v'; break;
    case 'c': param.kind = 'c'; break;
    default: return false;
  }
  param.name = name;
  param.linkable = true;
  return true;
}
