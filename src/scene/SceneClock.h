#pragma once
// What the scene reads of the playback: the show time, the count of frames drawn and the
// song's live cursor. The app points gSceneClock at the player's clock; scene tests at one
// of their own.

class SceneClock {
 public:
  virtual ~SceneClock() = default;

  virtual float showTime() const = 0;
  virtual int frameNumber() const = 0;
  // Seconds from the song start to row `row` of order position `position`.
  virtual float songSeconds(int position, int row) const = 0;
  // Seconds since the latest note event of a channel before the live cursor (filter 0 note
  // starts, 1 note ends, 2 both), 1000 when there is none.
  virtual float noteEventAge(int channel, int filter) const = 0;
};

extern SceneClock* gSceneClock;
