#pragma once
// The node types that scene content can name: type id, content name and the declared
// parameters (content name, kind letter, linkable) in declaration order.

#include <cstdint>
#include <string>
#include <vector>

struct SceneParamInfo {
  std::string name;
  char kind;  // f float, i integer, e enumeration, t placeholder, L function link, x shader text, s string, c colour, v vector
  bool linkable;
  // The values the node documents for an integer or enumeration.
  int32_t low = INT32_MIN;
  int32_t high = INT32_MAX;
};

struct SceneNodeType {
  int id;
  std::string name;
  std::vector<SceneParamInfo> params;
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
