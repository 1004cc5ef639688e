#pragma once
// The scene's clock in the show: a player's show time and frame number, and the live
// cursor of the song gSong.

#include "scene/SceneClock.h"

class ZPlayer;

class PlayerClock : public SceneClock {
 public:
  explicit PlayerClock(const ZPlayer& player) : player_(player) {}

  float showTime() const override;
  int frameNumber() const override;
  float songSeconds(int position, int row) const override;
  float noteEventAge(int channel, int filter) const override;

 private:
  const ZPlayer& player_;
};
