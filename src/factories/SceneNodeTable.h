#pragma once
// The node types that scene content can name: type id, content name and the declared
// parameters (content name, kind letter, range, linkable) in declaration order, which is
// the order of their slots. The scene compiler refuses values outside a range.

#include <string>
#include <vector>

#include "base/ParameterSpec.h"

struct SceneNodeType {
  int id;
  std::string name;
  std::vector<ParameterSpec> params;
  std::string meaning = "";  // what the node does, for the author's reference
};

// Null for ids and names that build no node.
const SceneNodeType* nodeTypeById(int id);
const SceneNodeType* nodeTypeByName(const std::string& name);
// Every type, by id.
const std::vector<SceneNodeType>& sceneNodeTypes();

// Node families with special content rules.
inline bool isShaderType(int id) { return id >= 31 && id <= 33; }
inline bool isPostEffectType(int id) { return id > 180; }
inline bool isProgramBasedType(int id) { return id == 35 || isPostEffectType(id); }
inline bool hasUniformNames(int id) { return id == 34 || id == 180; }
