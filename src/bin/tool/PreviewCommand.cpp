// sillow-tool preview: the show with its sound in a resizable window, from any time, with
// keys to pause and move around and, under --watch, content swapped in as it is saved.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "PreviewContent.h"
#include "PreviewOverlay.h"
#include "PreviewStems.h"
#include "SongPlace.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "app/FrameCapture.h"
#include "app/SoundOutput.h"
#include "app/WindowShell.h"
#include "app/ZPlayer.h"
#include "gpu/ZRenderContext.h"
#include "music/Song.h"
#include "platform/Events.h"
#include "platform/GlEntryPoints.h"
#include "platform/PngFile.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "render/GlShaderBackend.h"
#include "scene/ZNode.h"

namespace {

// Set by the command line and only read afterwards. Empty scene and song names select the built-in
// content.
struct PreviewOptions {
  ContentSources files;  // only the names: the preview compiles them itself
  double from = 0;
  bool watch = false;
  int width = 1280, height = 720;
} gOptions;

void definePreview(CLI::App& app) {
  gOptions.files.addOptions(app, true, true);
  addNumberOption(app, "--from", &gOptions.from, "show time to start at, in seconds (default 0)", 0)
      ->type_name("SECONDS");
  app.add_flag("--watch", gOptions.watch, "swap in saved changes to the scene, its shaders and the song");
  addSizeOption(app, &gOptions.width, &gOptions.height, "first size of the window (default 1280x720)");
}

int runPreview();

const ToolCommand command(
    "preview", "play the show with its sound in a window, with --watch live from its sources",
    "[--scene FILE] [--song FILE] [--from SECONDS] [--watch] [--size WxH]",
    "Keys: Space pauses and resumes, Left and Right move 5 s, Page Up and Page Down jump to\n"
    "the previous and next order position, Home starts again, Tab shows or hides the status\n"
    "line (time, order position and row, frame time), Escape quits. S writes the frame on\n"
    "screen to sillow-TIME.png; . and , step one frame (1/30 s) on and back, pausing; [ and ]\n"
    "mark the start and end of a loop, \\ clears it; - and = halve and double the play speed\n"
    "(1/8 to 8; the sound plays at speed 1 only). Up and Down choose a channel, M mutes it, O\n"
    "solos it (several may be soloed): each channel is rendered alone in the background the\n"
    "first time, then the heard ones are mixed as they change.\n"
    "With --watch a saved scene or shader is compiled and swapped in at the current time; a\n"
    "saved song is rendered in the background and swapped in when ready. A compile error is\n"
    "shown in the status line and on stderr, and the last good content keeps playing.\n"
    "The status line is also printed on stdout after every key and every swap.\n",
    definePreview, runPreview);

// What the status line shows, and the overlay that draws it.
struct Status {
  // Not owned: runPreview holds the overlay and detaches drawStatus from the player before
  // destroying it.
  PreviewOverlay* overlay = nullptr;
  bool visible = true;
  bool paused = false;
  double frameMilliseconds = 0;
  std::string error;
  // -1 marks an end that is not set. An end at or before the start is kept and shown, but
  // looping() then says no.
  float loopStart = -1, loopEnd = -1;  // both set, start before end: the loop plays
  float speed = 1;
  bool screenshot = false;  // write the next frame before the status line covers it
  // Mute and solo: the chosen channel, and which are muted and soloed.
  int channel = 0;
  // Both are sized together, one entry per channel, by the first press of M or O; until then they
  // are empty.
  std::vector<bool> muted, soloed;
  // Made by the first remix and kept, so later mute and solo changes need only a new mix.
  // mixPending is set only while this is set.
  std::unique_ptr<PreviewStems> stems;
  bool mixPending = false;
} gStatus;

bool anySolo() { return std::find(gStatus.soloed.begin(), gStatus.soloed.end(), true) != gStatus.soloed.end(); }

// Any solo overrides every mute: with channel 1 muted and channel 2 soloed, only channel 2 is
// heard, and a channel both muted and soloed is heard too.
std::vector<bool> audibleChannels() {
  std::vector<bool> audible(gStatus.muted.size());
  for (size_t c = 0; c < audible.size(); ++c) audible[c] = anySolo() ? gStatus.soloed[c] : !gStatus.muted[c];
  return audible;
}

// Lists the set channels by number, such as "0,3", or gives "-" when none is set.
std::string channelList(const std::vector<bool>& set) {
  std::string out;
  for (size_t c = 0; c < set.size(); ++c)
    if (set[c]) out += (out.empty() ? "" : ",") + std::to_string(c);
  return out.empty() ? "-" : out;
}

constexpr float kFrameStep = 1.0f / 30.0f;

bool looping() { return gStatus.loopStart >= 0 && gStatus.loopEnd > gStatus.loopStart; }

std::string statusLine() {
  // The place of the time on screen, not the live cursor, which may lag a row at a boundary.
  const SongPlace place = songPlaceAt(*gSong, gPlayer->showTime);
  char text[160];
  std::snprintf(text, sizeof text, "%.2f s  position %d row %ld  frame %.1f ms%s", gPlayer->showTime, place.position,
                place.row, gStatus.frameMilliseconds, gStatus.paused ? "  paused" : "");
  std::string line = text;
  char extra[80];
  if (gStatus.speed != 1) {
    std::snprintf(extra, sizeof extra, "  speed %gx", gStatus.speed);
    line += extra;
  }
  // The channel part appears once a channel other than 0 is chosen or stems exist, so a plain
  // preview keeps a short line.
  if (gStatus.stems || gStatus.channel > 0) {
    std::snprintf(extra, sizeof extra, "  channel %d  muted %s  solo %s%s", gStatus.channel,
                  channelList(gStatus.muted).c_str(), channelList(gStatus.soloed).c_str(),
                  gStatus.mixPending ? "  (stems rendering)" : "");
    line += extra;
  }
  if (gStatus.loopStart >= 0 || gStatus.loopEnd >= 0) {
    std::snprintf(extra, sizeof extra, "  loop %.2f-%.2f", gStatus.loopStart, gStatus.loopEnd);
    line += extra;
  }
  // Only the first line of an error fits here; the full text goes to stderr. Without a line break
  // find returns npos and substr takes it all.
  if (!gStatus.error.empty()) line += "  error: " + gStatus.error.substr(0, gStatus.error.find('\n'));
  return line;
}

// Flushed each time, so a program reading stdout through a pipe sees the line at once. An empty
// what leaves just the status.
void report(const std::string& what) {
  std::printf("preview: %s%s%s\n", what.c_str(), what.empty() ? "" : ": ", statusLine().c_str());
  std::fflush(stdout);
}

// The frame as drawn, before the status line goes over it.
void writeScreenshot() {
  // Cleared before the attempt, so a failed write is reported once and not tried again on each
  // frame.
  gStatus.screenshot = false;
  std::vector<uint8_t> rgb;
  readBackFrame(gShell.windowWidth, gShell.windowHeight, &rgb);
  char name[64];
  std::snprintf(name, sizeof name, "sillow-%.2f.png", gPlayer->showTime);
  std::string error;
  if (platform::writePngRgb(name, gShell.windowWidth, gShell.windowHeight, rgb.data(), &error)) {
    report(std::string("screenshot ") + name);
  } else {
    std::fprintf(stderr, "sillow-tool: %s\n", error.c_str());
  }
}

// Installed as the player's overlay hook. The screenshot has to come first, or the status line
// would be in the picture.
void drawStatus() {
  if (gStatus.screenshot) writeScreenshot();
  if (gStatus.visible) gStatus.overlay->draw(statusLine(), gShell.windowWidth, gShell.windowHeight);
}

// Start of the order position that the show time lies in.
int positionAt(float time) {
  // Steps on while the next position has already begun. With starts at 0, 8 and 16 s, a time of
  // 9.5 s gives 1, and exactly 8 s gives 1 as well. A time before the first start gives 0.
  int p = 0;
  while (p + 1 < gSong->positionCount && songSeconds(gSong, p + 1, 0) <= time) ++p;
  return p;
}

// The sound plays along only at speed 1; other speeds move the time frame by frame.
void seekTo(float time) { gPlayer->seek(time, !gStatus.paused && gStatus.speed == 1); }

// Asks for the heard channels to be mixed, rendering the stems first if need be.
void remix(const PreviewContent& content) {
  // Nothing is mixed here: the flag makes runFrames call applyMix on each frame until the stems
  // are in, so the picture keeps moving meanwhile.
  if (!gStatus.stems) gStatus.stems = std::make_unique<PreviewStems>(content.songFile(), gSong->channelCount);
  gStatus.mixPending = true;
}

// Puts the heard channels' mix into the sound output once the stems are in; the whole song
// when every channel is heard.
void applyMix() {
  // Call this only with mixPending set, which means that stems exist. While poll() says no, the
  // flag stays for the next frame, unless the stems report an error, which is shown and ends the
  // wait.
  if (!gStatus.mixPending || !gStatus.stems->poll()) {
    if (!gStatus.stems->error().empty()) {
      gStatus.error = gStatus.stems->error();
      gStatus.mixPending = false;
    }
    return;
  }
  gStatus.mixPending = false;
  const std::vector<bool> audible = audibleChannels();
  const bool all = std::find(audible.begin(), audible.end(), false) == audible.end();
  const std::vector<int16_t> mix = all ? std::vector<int16_t>() : gStatus.stems->mix(audible);
  if (gSoundOutput) {
    // The output is stopped before its buffer is refilled, and the seek below takes up the sound
    // again at the present time if it should be playing.
    gSoundOutput->stop();
    if (all) {
      gSoundOutput->fill(static_cast<size_t>(gSong->frameCount), gSong->samples);
    } else {
      gSoundOutput->fill(mix.size() / 2, mix.data());
    }
  }
  seekTo(gPlayer->showTime);
  report("mixed");
}

// Answers one key; false for Escape.
bool answerKey(platform::Key key, PreviewContent& content) {
  using platform::Key;
  // One time for the whole key, so each move is measured from where the show stood when the key
  // was answered.
  const float now = gPlayer->showTime;
  switch (key) {
    case Key::Escape: return false;
    // The flag changes first because seekTo reads it to decide whether the sound runs.
    case Key::Space:
      gStatus.paused = !gStatus.paused;
      seekTo(now);
      report(gStatus.paused ? "paused" : "playing");
      return true;
    case Key::Left: seekTo(now - 5.0f); break;
    case Key::Right: seekTo(now + 5.0f); break;
    // Goes to the start of the position before the current one, not of the current one: from 9.5 s
    // in position 1 it lands at the start of position 0. In position 0 it restarts that position.
    case Key::PageUp: seekTo(songSeconds(gSong, std::max(positionAt(now) - 1, 0), 0)); break;
    case Key::PageDown:
      if (positionAt(now) + 1 < gSong->positionCount) seekTo(songSeconds(gSong, positionAt(now) + 1, 0));
      break;
    case Key::Home: seekTo(0.0f); break;
    case Key::Tab: gStatus.visible = !gStatus.visible; break;
    case Key::S: gStatus.screenshot = true; return true;  // reported once written
    case Key::Period:
    case Key::Comma:
      // Pausing comes before the seek, so the step leaves the show standing on the new frame
      // without sound.
      gStatus.paused = true;
      seekTo(now + (key == Key::Period ? kFrameStep : -kFrameStep));
      break;
    case Key::LeftBracket: gStatus.loopStart = now; break;
    case Key::RightBracket: gStatus.loopEnd = now; break;
    case Key::Backslash: gStatus.loopStart = gStatus.loopEnd = -1; break;
    case Key::Minus:
    case Key::Equals:
      // Halving and doubling from 1 gives powers of two, which a float holds exactly, so coming
      // back compares equal to 1 and the sound returns. At the ends the clamp holds: 8 doubled
      // stays 8.
      gStatus.speed = std::clamp(key == Key::Minus ? gStatus.speed / 2 : gStatus.speed * 2, 0.125f, 8.0f);
      seekTo(now);
      break;
    case Key::Up:
    case Key::Down:
      gStatus.channel = std::clamp(gStatus.channel + (key == Key::Up ? -1 : 1), 0, gSong->channelCount - 1);
      break;
    case Key::M:
    case Key::O: {
      // Marks start empty and are dropped when the song's channel count no longer matches, since
      // the old numbers would then mean other channels.
      if (gStatus.muted.size() != static_cast<size_t>(gSong->channelCount)) {
        gStatus.muted.assign(gSong->channelCount, false);
        gStatus.soloed.assign(gSong->channelCount, false);
      }
      std::vector<bool>& set = key == Key::M ? gStatus.muted : gStatus.soloed;
      set[gStatus.channel] = !set[gStatus.channel];
      remix(content);
      break;
    }
    case Key::Other: return true;
  }
  // Keys that leave the switch by break share this report. Space reports for itself, S once its
  // picture is written, and unknown keys print nothing.
  report("");
  return true;
}

// May fail halfway with some parts already made; the caller then runs closeWindow, which looks at
// what exists.
bool openWindow(std::string* error) {
  if (!platform::startVideo()) {
    *error = "no display to show the preview window on (is DISPLAY set?)";
    return false;
  }
  gShell.fullscreen = false;
  if (!platform::createWindow("Sillow preview", gOptions.width, gOptions.height, false) ||
      !platform::createGlContext() || !platform::makeGlContextCurrent()) {
    *error = "cannot create the preview window with an OpenGL context";
    return false;
  }
  platform::showWindow();
  int width = 0, height = 0;
  // The real client size is asked for, since a window manager need not grant the size requested.
  platform::windowClientSize(&width, &height);
  resizeWindow(width, height);
  // Done only with the context current, and checked before any drawing so that a driver lacking a
  // function gives a message instead of a call through a null pointer.
  loadGlEntryPoints();
  const std::string missing = missingGlEntryPoint();
  if (!missing.empty()) {
    *error = "the OpenGL driver does not offer " + missing;
    return false;
  }
  return true;
}

// Tears down in the reverse order of openWindow. The tests let it run after a partial start too.
void closeWindow() {
  if (platform::hasGlContext()) {
    platform::releaseGlContext();
    platform::deleteGlContext();
  }
  if (platform::hasWindow()) platform::destroyWindow();
  platform::stopVideo();
}

// Runs frames until Escape or the window closes.
void runFrames(PreviewContent& content) {
  // One frame runs in this order: events, saved changes, a waiting mix, the time, then drawing.
  // Content is thus swapped only between two drawings.
  const double countsPerMillisecond = static_cast<double>(platform::performanceFrequency()) / 1000.0;
  uint64_t lastFrame = platform::performanceCounter();
  uint64_t lastLook = lastFrame;
  for (;;) {
    platform::Event event;
    while (platform::pollEvent(&event)) {
      if (event.kind == platform::EventKind::Close || event.kind == platform::EventKind::Quit) return;
      if (event.kind == platform::EventKind::Size) resizeWindow(event.width, event.height);
      if (event.kind == platform::EventKind::KeyDown && !answerKey(event.key, content)) return;
    }
    const uint64_t now = platform::performanceCounter();
    // Looking at the files on every frame would be wasteful, so they are checked at most five
    // times a second.
    if (gOptions.watch && (now - lastLook) / countsPerMillisecond >= 200.0) {
      lastLook = now;
      const std::string what = content.update();
      if (!what.empty()) {
        // Printed only when it differs from the error already shown, so the same message does not
        // repeat on stderr.
        if (content.error() != gStatus.error && !content.error().empty())
          std::fprintf(stderr, "%s\n", content.error().c_str());
        gStatus.error = content.error();
        // A new song needs its stems again.
        if (what == "song swapped in" && gStatus.stems) {
          gStatus.stems.reset();
          remix(content);
        }
        report(what);
      }
    }
    if (gStatus.mixPending) applyMix();
    // At other speeds than 1 the time moves by the speed times the frame's duration.
    const double milliseconds = (now - lastFrame) / countsPerMillisecond;
    if (!gStatus.paused && gStatus.speed != 1) seekTo(gPlayer->showTime + static_cast<float>(milliseconds / 1000.0) * gStatus.speed);
    // Comes after the time was moved, so a step past the end at another speed jumps back before
    // the frame is drawn.
    if (!gStatus.paused && looping() && gPlayer->showTime >= gStatus.loopEnd) seekTo(gStatus.loopStart);
    gPlayer->draw();
    // Frame time as a running average; frames are held to about 60 per second.
    const uint64_t drawn = platform::performanceCounter();
    const double frame = (drawn - lastFrame) / countsPerMillisecond;
    // Each frame closes a tenth of the gap to the newest value: from 10 ms, a single 20 ms frame
    // shows as 11 ms.
    gStatus.frameMilliseconds += (frame - gStatus.frameMilliseconds) * 0.1;
    lastFrame = drawn;
    const double spent = (drawn - now) / countsPerMillisecond;
    // Sleeps for what is left of 16 ms, cut to whole milliseconds: after 5.3 ms of work it sleeps
    // 10. A frame that took longer goes straight on.
    if (spent < 16.0) platform::sleepMilliseconds(static_cast<unsigned>(16.0 - spent));
  }
}

int runPreview() {
  PreviewContent content(gOptions.files.sceneFile, gOptions.files.songFile);
  std::string error;
  // The sources compile before any window opens, so an error in them ends the command with only
  // its message.
  if (!content.compile(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!openWindow(&error)) {
    closeWindow();
    return failure(error);
  }
  gScene = new ZScene();
  gRenderContext = new ZRenderContext();
  // Messages and backend are locals of this function, so the pointer given to the backend stays
  // valid for the whole preview.
  SceneMessages messages = content.loadMessages();
  GlShaderBackend backend(&messages);
  gPlayer = new ZPlayer();
  // Set before startUp, so that the start-up already knows the time to begin at.
  gPlayer->startTime = static_cast<float>(gOptions.from);
  gPlayer->startUp(content.scene(), content.song(), backend);
  // Made only now because its font needs the current GL context.
  auto overlay = std::make_unique<PreviewOverlay>();
  gStatus.overlay = overlay.get();
  gPlayer->overlay = drawStatus;
  // Only a warning: the built-in show still plays, with no file to look at.
  if (gOptions.watch && gOptions.files.sceneFile.empty() && gOptions.files.songFile.empty())
    std::fprintf(stderr, "sillow-tool: --watch watches the files of --scene and --song; the built-in content has none\n");
  if (gOptions.watch) content.watch();
  report("started");
  runFrames(content);
  // Detached first, so that nothing can draw through the overlay once it is destroyed below.
  gPlayer->overlay = nullptr;
  gStatus.stems.reset();  // ends renders still running
  overlay.reset();  // its font's lists go while the context lives
  closeWindow();
  return 0;
}

}  // namespace
