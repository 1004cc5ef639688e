// sillow-tool spectrogram: the soundtrack's (or one channel's) spectrum over time as a PNG.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <string>

#include "ContentSources.h"
#include "LabelFont.h"
#include "OutputFile.h"
#include "SongRender.h"
#include "Spectrogram.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "platform/PngFile.h"

namespace {

// Filled by the parser and read by runSpectrogram. Channel -1 stands for the whole song and 0
// threads for one per processor.
struct SpectrogramOptions {
  ContentSources content;
  int channel = -1;
  int threads = 0;
  int width = 1600, height = 600;
  std::string out;
} gOptions;

void defineSpectrogram(CLI::App& app) {
  app.add_option("--channel", gOptions.channel, "only channel N (0-based), rendered alone")
      ->check(CLI::Range(0, 255))
      ->type_name("N");
  addSizeOption(app, &gOptions.width, &gOptions.height, "picture size in pixels (default 1600x600)");
  addThreadsOption(app, gOptions.threads);
  gOptions.content.addOptions(app, false, true);
  app.add_option("OUT.png", gOptions.out, "the PNG file to write")->required()->type_name("");
}

// The command below takes this function's address, and the function uses the command for usage
// errors, so one of them has to be declared first.
int runSpectrogram();

const ToolCommand command(
    "spectrogram", "draw the soundtrack's spectrum over time into a PNG",
    "[--channel N] [--size WxH] [--song FILE] OUT.png",
    "Time runs left to right over the whole song with its tail; frequency from 20 Hz at the\n"
    "bottom to 20 kHz at the top, logarithmic, with marks at 100 Hz, 1 kHz and 10 kHz; level\n"
    "from -100 dBFS (black) through blue, magenta and orange to 0 dBFS (white). A grey line\n"
    "and its number mark the start of every order position. A fast attack draws a faint\n"
    "full-height line at each note start; a bright one is more likely a click (try a longer\n"
    "attackTime).\n",
    defineSpectrogram, runSpectrogram);

int runSpectrogram() {
  if (!gOptions.content.compile()) return 1;
  const PackedSong packed = gOptions.content.song();
  // The parser's range of 0 to 255 knows nothing of the song, so the real bound is checked once
  // the content is compiled. A song of 8 channels takes 0 to 7.
  if (gOptions.channel >= packed.channelCount)
    return usageError(command, "--channel needs a channel 0-" + std::to_string(packed.channelCount - 1) + ", not " +
                                   std::to_string(gOptions.channel));
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());
  // `rendered` owns the song and the order lists it reads, so it has to live as long as `song` is
  // used.
  ToolSong rendered = renderToolSong(packed, gOptions.channel, gOptions.threads);
  const Song& song = *rendered.song;
  const int width = gOptions.width, height = gOptions.height;
  // The lines and labels below overwrite these pixels, so the colouring has to come first.
  std::vector<uint8_t> rgb = spectrogramColours(spectrogramLevels(song.samples, song.frameCount, width, height));

  const std::vector<int32_t> starts = positionStartFrames(song);
  // `starts` has one entry more than there are positions, the frame count at the end, which gets
  // no line.
  for (int p = 0; p < song.positionCount; ++p) {
    // The product is taken in 64 bits: 10,000,000 frames times 1600 pixels exceeds an int. The
    // maximum avoids a division by zero for an empty song.
    const int x = static_cast<int>(int64_t(starts[p]) * width / std::max(song.frameCount, 1));
    for (int y = 0; y < height; ++y)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = 128;
    // Drawn position by position, two pixels right of the line, so a later line can cross the
    // number of a short position.
    drawLabel(rgb, width, height, x + 2, 2, std::to_string(p));
  }
  const struct {
    double hz;
    const char* text;
  } marks[] = {{100, "100 Hz"}, {1000, "1 kHz"}, {10000, "10 kHz"}};
  for (const auto& mark : marks) {
    // The inverse of spectrogramRowHz, so the marks follow its scale. For 100 Hz it is ln 5 / ln
    // 1000 = 0.233; at height 600 that is 139 rows up from the bottom row, y = 460.
    const double fraction = std::log(mark.hz / kSpectrogramLowHz) / std::log(kSpectrogramHighHz / kSpectrogramLowHz);
    const int y = height - 1 - static_cast<int>(fraction * height);
    // A short tick of 8 pixels at the left edge, cut off in a narrower picture; its text starts at
    // x = 10.
    for (int x = 0; x < 8 && x < width; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = 200;
    drawLabel(rgb, width, height, 10, y - 4, mark.text);
  }

  std::string error;
  if (!platform::writePngRgb(out.path(), width, height, rgb.data(), &error)) return failure(out.named(error));
  // The picture is written to out.path() first, and commit() follows only when that succeeded.
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
