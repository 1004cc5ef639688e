/*
 * Answers each query afresh from the player or gSong, keeping no values itself.
 */
#include "app/PlayerClock.h"

#include "app/ZPlayer.h"
#include "music/Song.h"
#include "music/SongEvents.h"

float PlayerClock::showTime() const { return player_.showTime; }

int PlayerClock::frameNumber() const { return player_.frameNumber; }

// The leading :: reaches the free function that this member's name hides.
float PlayerClock::songSeconds(int position, int row) const { return ::songSeconds(gSong, position, row); }

float PlayerClock::noteEventAge(int channel, int filter) const { return songEventAge(gSong, channel, filter); }
