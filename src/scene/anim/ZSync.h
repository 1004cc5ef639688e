#pragma once
// Nodes that follow the song: the age of a channel's last note (type id 170) and
// song places turned into seconds (type ids 171 to 173). Both read the song through the scene clock.

#include "scene/ZNode.h"

// Output: seconds since the latest matching event of a channel before the live cursor,
// 1000 when there is none. Parameters: 0 channel, 1 filter (0 note starts, 1 note ends, 2 both).
class ZSyncEvent : public ZNode {
 public:
  ZSyncEvent() : ZNode(10, 170, "ie", kOutputScalar) {}
  void evaluate() override;
};

// Parameters: 0 order position, 1 row. Output by type: 171 show time reached the place
// (1 or 0), 172 the place in seconds, 173 show time minus the place.
class ZSyncTime : public ZNode {
 public:
  explicit ZSyncTime(int type) : ZNode(10, type, "ii", kOutputScalar) {}
  void evaluate() override;

  float targetTime = 0.0f;
};
