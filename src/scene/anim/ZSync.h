#pragma once
// Nodes that follow the song: event pulses and time since events (type ids 170 to 173).

#include "scene/ZNode.h"

class ZSyncEvent : public ZNode {
 public:
  ZSyncEvent() : ZNode(10, 170, "ie", kOutputScalar) {}
};

class ZSyncTime : public ZNode {
 public:
  explicit ZSyncTime(int type) : ZNode(10, type, "ii", kOutputScalar) {}
};
