#pragma once
#include "scene/ZNode.h"

// Creates the node class of a type id on the given page; null for ids that build no node.
ZNode* createNode(int typeId, ZPage* page);
