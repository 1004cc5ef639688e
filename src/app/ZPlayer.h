#pragma once
// Playback state, the start-up sequence, the loading screen and the one drawing entry.

struct PackedScene;
struct PackedSong;
class ZFont;
class ZNode;

class ZPlayer {
 public:
  ZNode* root = nullptr;
  float showTime = 0.0f;
  int frameNumber = 0;
  const char* message = nullptr;
  ZFont* font = nullptr;
  bool loading = true;
  float fade = 1.0f;
  bool stopped = false;
  float musicLength = 0.0f;

  // Sets the loading message and redraws the loading screen once.
  void showMessage(const char* text);

  // The one drawing entry: the loading screen while loading, else one frame of the show.
  void draw();
};

extern ZPlayer* gPlayer;

// Process-wide count of show frames drawn.
extern int gFrameCounter;
