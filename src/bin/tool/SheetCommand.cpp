// sillow-tool sheet: a labelled contact sheet of the show, one small frame every 1/F seconds.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "LabelFont.h"
#include "OutputFile.h"
#include "Progress.h"
#include "SongPlace.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "app/FrameCapture.h"
#include "music/Song.h"
#include "platform/PngFile.h"

namespace {

// The parser fills these through the pointers and references given in defineSheet, and runSheet
// reads them afterwards. A negative `to` means that no end was given.
struct SheetOptions {
  ContentSources content;
  double fps = 0.25, from = 0, to = -1;
  int width = 320, height = 180, columns = 6;
  std::string out;
} gOptions;

void defineSheet(CLI::App& app) {
  addNumberOption(app, "--fps", &gOptions.fps, "frames per second of show time (default 0.25: one every 4 s)", 0)
      ->type_name("F");
  addNumberOption(app, "--from", &gOptions.from, "time of the first frame in seconds (default 0)", 0)->type_name("A");
  addNumberOption(app, "--to", &gOptions.to, "end time in seconds (default the end of the song's last position)", 0)
      ->type_name("B");
  addSizeOption(app, &gOptions.width, &gOptions.height, "size of each frame in pixels (default 320x180)");
  app.add_option("--columns", gOptions.columns, "frames per row of the sheet (default 6)")
      ->check(CLI::Range(1, 100))
      ->type_name("N");
  gOptions.content.addOptions(app, true, true);
  app.add_option("OUT.png", gOptions.out, "the PNG file to write")->required()->type_name("");
}

// Declared ahead because the command needs the function's address and the function names the
// command in its usage errors.
int runSheet();

const ToolCommand command(
    "sheet", "render a labelled contact sheet of the show into a PNG",
    "[--fps F] [--from A] [--to B] [--size WxH] [--columns N] [--scene FILE] [--song FILE] OUT.png",
    "Frame k shows A + k / F seconds, as `frames` renders it; frames run left to right, then\n"
    "top to bottom, each labelled with its time (with the decimals 1 / F needs), order position\n"
    "and row (\"41.5 s p1 r32\"). Without --song the built-in song gives the rows and the\n"
    "default end.\n",
    defineSheet, runSheet);

int runSheet() {
  // The time step is 1 / fps, so zero has no meaning here. Written as a negation, the test refuses
  // NaN too.
  if (!(gOptions.fps > 0)) return usageError(command, "--fps must be positive");
  if (!gOptions.content.compile()) return 1;
  // Opened before the render, so that an output problem ends the run before the long work.
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());
  // The last argument 0 keeps a driver already set in the environment. It must come before
  // capture.start().
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  FrameCapture capture;
  std::string error;
  const int w = gOptions.width, h = gOptions.height;
  SceneMessages messages = gOptions.content.loadMessages();
  if (!capture.start(w, h, gOptions.content.scene(), gOptions.content.song(), &error, 0, nullptr, &messages))
    return failure(error);
  // start() can succeed although shaders failed, so the messages are asked separately.
  if (messages.failed()) return failure("the scene's shaders do not build (see above); nothing written");

  // gSong is read only after start() has succeeded. It gives the default end and the label of each
  // frame.
  const Song& song = *gSong;
  double to = gOptions.to;
  if (to < 0) to = songSeconds(&song, song.positionCount, 0);
  if (to <= gOptions.from) return usageError(command, "need --from < --to");
  const long count = captureFrameCount(gOptions.from, to, gOptions.fps);
  // A negative count is refused with the same message as one that is too large.
  if (count < 0 || count > 10000) return usageError(command, "more than 10000 frames: lower --fps");

  const int decimals = timeDecimals(gOptions.from, gOptions.fps);
  // A sheet with fewer frames than columns gets narrower: 4 frames at 6 columns make 4 columns.
  // The row count rounds up, so 13 frames at 6 columns need (13 + 5) / 6 = 3 rows.
  const int columns = static_cast<int>(std::min<long>(gOptions.columns, count));
  const int rows = static_cast<int>((count + columns - 1) / columns);
  constexpr int kGap = 4;
  // A gap precedes each frame and one more closes the row: six frames of 320 pixels give 6 * 324 +
  // 4 = 1948.
  const int sheetWidth = columns * (w + kGap) + kGap, sheetHeight = rows * (h + kGap) + kGap;
  if (int64_t(sheetWidth) * sheetHeight > 400'000'000) return usageError(command, "the sheet would be too large");
  // The grey value 40 stays visible in the gaps and in the unfilled places of the last row.
  std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 3, 40);
  std::vector<uint8_t> rgb;
  for (long k = 0; k < count; ++k) {
    const float t = captureFrameTime(gOptions.from, k, gOptions.fps);
    capture.renderFrame(t, &rgb);
    // The label goes into the frame's own pixels, so it has to be drawn before the copy below.
    drawLabel(rgb, w, h, 2, 2, placeLabel(song, t, decimals), h >= 240 ? 2 : 1);
    // At the default size frame 7 is in column 1 of row 1, so its corner is at x 4 + 324 = 328, y
    // 4 + 184 = 188.
    const int x0 = kGap + static_cast<int>(k % columns) * (w + kGap), y0 = kGap + static_cast<int>(k / columns) * (h + kGap);
    for (int y = 0; y < h; ++y)
      std::copy_n(&rgb[static_cast<size_t>(y) * w * 3], w * 3, &sheet[(static_cast<size_t>(y0 + y) * sheetWidth + x0) * 3]);
    showProgress(k + 1, count);
  }
  if (!platform::writePngRgb(out.path(), sheetWidth, sheetHeight, sheet.data(), &error)) return failure(out.named(error));
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
