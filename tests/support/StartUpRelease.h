#pragma once
// Releases what a show start-up in a test left in the globals.

#include "app/SoundOutput.h"
#include "music/Song.h"
#include "scene/ZNode.h"

// Deletes the song, the scene and the sound output and leaves their globals null. The render
// context stays: one serves the whole test process, as the GL context under it does.
inline void releaseStartUp() {
  destroySong(gSong);
  gSong = nullptr;
  destroyScene(gScene);
  gScene = nullptr;
  delete gSoundOutput;
  gSoundOutput = nullptr;
}
