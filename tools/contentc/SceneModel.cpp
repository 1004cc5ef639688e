#include "contentc/SceneModel.h"

#include "contentc/SceneNodeTable.h"

std::vector<int> SceneModel::functionNodes() const {
  std::vector<int> list;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].type == 1) list.push_back(static_cast<int>(i));
  return list;
}

std::vector<int> SceneModel::effectDefinitionNodes() const {
  std::vector<int> list;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].type == 180) list.push_back(static_cast<int>(i));
  return list;
}

std::vector<int> SceneModel::resolvedFirstInputs() const {
  const int cells = kPageWidth * kPageHeight;
  std::vector<int> grid(kPageCount * cells, -1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneNode& n = nodes[i];
    grid[n.page * cells + n.row * kPageWidth + n.column] = static_cast<int>(i);
  }
  std::vector<int> functions = functionNodes();
  std::vector<int> first(nodes.size(), -1);
  std::vector<bool> linked(nodes.size(), false);

  // What a reference to node m stands for at this point of the linking.
  auto resolveNode = [&](int m) {
    const SceneNode& n = nodes[m];
    if (n.type == 0) return linked[m] ? first[m] : -1;
    if (n.type == 2) {
      int k = n.params.empty() ? 0 : n.params[0].function;
      if (k < 1 || k > static_cast<int>(functions.size())) return -1;
      int f = functions[k - 1];
      return linked[f] ? first[f] : -1;
    }
    return m;
  };

  // Nodes are in record order, which is the order the loader links them in.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneNode& n = nodes[i];
    if (n.row > 0) {
      const int* above = &grid[n.page * cells + (n.row - 1) * kPageWidth];
      for (int c = n.column; c < n.column + n.span && first[i] < 0; ++c) {
        for (int cc = c < kPageWidth ? c : kPageWidth - 1; cc >= 0; --cc) {
          if (above[cc] < 0) continue;
          if (cc + nodes[above[cc]].span > c) first[i] = resolveNode(above[cc]);
          break;
        }
      }
    }
    linked[i] = true;
  }
  return first;
}

const std::vector<std::string>* SceneModel::uniformNamesOf(int node, const std::vector<int>& firstInputs) const {
  const SceneNode& n = nodes[node];
  if (n.type == 35) {
    int program = firstInputs[node];
    return program >= 0 && nodes[program].type == 34 ? &nodes[program].uniformNames : nullptr;
  }
  if (isPostEffectType(n.type)) {
    std::vector<int> definitions = effectDefinitionNodes();
    if (n.effect < 0 || n.effect >= static_cast<int>(definitions.size())) return nullptr;
    return &nodes[definitions[n.effect]].uniformNames;
  }
  return nullptr;
}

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
