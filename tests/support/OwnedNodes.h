#pragma once
// The scene nodes a test builds by hand, outside any scene: deleted when the holder goes.

#include <memory>
#include <vector>

#include "factories/SceneNodeFactory.h"
#include "scene/ZNode.h"

class OwnedNodes {
 public:
  // createNode's node for the type (null for an unknown type id), owned by the holder.
  ZNode* create(int typeId, ZPage* page = nullptr) { return keep(createNode(typeId, page)); }

  // Takes a node made with new; returns it.
  template <class Node>
  Node* keep(Node* node) {
    if (node) nodes_.emplace_back(node);
    return node;
  }

 private:
  std::vector<std::unique_ptr<ZNode>> nodes_;
};
