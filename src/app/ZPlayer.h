#pragma once
// Playback state, the start-up sequence, the loading screen and the one drawing entry.

#include "app/PlayerClock.h"

struct PackedScene;
struct PackedSong;
class ShaderBackend;
class ZFont;
class ZNode;

// Seconds of the start-up steps, for sillow-tool bench-startup.
struct StartUpTimes {
  double song = 0.0;       // "unpacking music data": the soundtrack rendered
  double sceneLoad = 0.0;  // "unpacking scene graph": scene loaded, programs linked
  double textures = 0.0;   // precalculation of every node but the meshes and text
  double meshes = 0.0;     // precalculation of the mesh and text nodes
  bool sceneDuringSong = false;  // the scene load and precalculation ran while the song rendered
};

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

  // Capture mode: no sound and no fade; show frames take their time from captureTime instead
  // of the clock and are left in the back buffer (no swap) for reading back.
  bool capture = false;
  float captureTime = 0.0f;

  // The show time the playback starts at when the start-up ends (0 for the show).
  float startTime = 0.0f;
  // Drawn over each show frame before its buffer swap (the tool's preview status line).
  void (*overlay)() = nullptr;
  // Threads of the soundtrack render (0: one per processor).
  int renderThreads = 0;
  // When set, the start-up stores its steps' times here; each precalculation then waits for
  // its GL work to finish, so that the time is counted where it is spent.
  StartUpTimes* startUpTimes = nullptr;

  // The player's clock is the scene's from its construction on.
  ZPlayer();
  virtual ~ZPlayer();

  // Runs the whole start-up sequence over the packed content: music, scene, precalculation,
  // the fade of the loading screen, then starts the clock and the sound together. The
  // shell's cache-music flag chooses the music cache. When the song is rendered, the scene
  // load and the precalculation run during its first wait on this thread, while the render
  // threads work; the loading messages keep their order.
  // The player must be gPlayer; a GL context must be current. Ctrl+C or SIGTERM (once
  // caught, see platform/StopSignals.h) cuts it short: it returns at its next step, with
  // loading still set.
  void startUp(const PackedScene& scene, const PackedSong& song, ShaderBackend& backend);

  // Starts making the loading screen's font on a worker thread, so that a start-up to come
  // finds it made: called before the window and GL context are created.
  static void prepareLoadingFont();

  // Puts show time, clock, song cursor and sound at time t (clamped to the music), as a
  // playback that started at t has them on its first frame. With play the clock and the
  // sound run from there; without, the show holds still at t (stopped).
  void seek(float t, bool play);

  // Sets the loading message and redraws the loading screen once.
  void showMessage(const char* text);

  // The one drawing entry: the loading screen while loading, else one frame of the show.
  virtual void draw();

 private:
  PlayerClock clock_{*this};
  // The scene the start-up builds, until it is built.
  const PackedScene* pendingScene_ = nullptr;
  ShaderBackend* pendingBackend_ = nullptr;

  // The song render's hook on the main thread's waits.
  static void keepAliveBuildingScene();
  // Builds the pending scene the first time it is called during the song render.
  void buildSceneDuringSong();
  // Loads the pending scene, sets its text fonts loading and resets the render state.
  void loadShowScene();
  // Calls every node's precalculation in iterator order; false when a stop signal cut it short.
  bool precalcShowScene();

  void drawLoadingScreen();
  void drawShowFrame();
  void drawText(const char* text);
};

extern ZPlayer* gPlayer;

// Process-wide count of show frames drawn.
extern int gFrameCounter;
