#pragma once
// What the scene's sync nodes ask of the song's note events at its live cursor.

struct Song;

// Seconds since the latest note event of a channel before the live cursor: filter 0 note
// starts, 1 note ends, 2 both. 1000 when there is none, or the channel does not exist.
float songEventAge(const Song* song, int channel, int filter);
