// sillow-tool meter: the soundtrack's loudness, peaks, stereo correlation and clipping, for
// the whole song, each order position and each channel alone.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AudioMeasures.h"
#include "ContentSources.h"
#include "SongRender.h"
#include "ToolCommand.h"
#include "ToolOptions.h"

namespace {

// defineMeter binds the options to these fields, and runMeter reads them from the same object.
struct MeterOptions {
  ContentSources content;
  int threads = 0;
  bool noChannels = false;
} gOptions;

void defineMeter(CLI::App& app) {
  addThreadsOption(app, gOptions.threads);
  app.add_flag("--no-channels", gOptions.noChannels, "skip the per-channel table (each channel is a render of its own)");
  gOptions.content.addOptions(app, false, true);
}

int runMeter();

const ToolCommand command(
    "meter", "measure the soundtrack's loudness, peaks, correlation and clipping",
    "[--song FILE] [--threads N] [--no-channels]",
    "Renders the song as the show does, with the tail after its last position that lets the\n"
    "last notes ring out, and prints its integrated loudness (LUFS), loudness\n"
    "range (LU), true peak (dBTP, 4x oversampled), sample peak (dBFS), left/right correlation\n"
    "and the number of clipped samples; then the loudness and true peak of every order\n"
    "position, and of every channel rendered alone (its share before the others are added).\n",
    defineMeter, runMeter);

// One decimal and the unit, if there is one: -14.26 with "LUFS" gives "-14.3 LUFS". An infinite
// value, as the level of silence is in decibels, prints as -inf. Without a unit the format leaves
// the last argument unused, which printf allows.
std::string number(double value, const char* unit = "") {
  char text[32];
  if (std::isinf(value)) {
    std::snprintf(text, sizeof text, *unit ? "-inf %s" : "-inf", unit);
  } else {
    if (std::fabs(value) < 0.05) value = 0.0;  // "0.0", not "-0.0", for a level just under full scale
    std::snprintf(text, sizeof text, *unit ? "%.1f %s" : "%.1f", value, unit);
  }
  return text;
}

// The seconds are padded to four characters, so 65.5 gives "1:05.5" and not "1:5.5".
std::string minutes(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(seconds) / 60,
                seconds - 60.0 * (static_cast<int>(seconds) / 60));
  return text;
}

// Measures the full mix once as a whole and once in slices, one per order position, then renders
// the song again for each channel.
int runMeter() {
  if (!gOptions.content.compile()) return 1;
  const PackedSong packed = gOptions.content.song();
  // The -1 asks for all channels together, where the loop further down passes a channel number.
  // The song reference below points into rendered, which has to stay alive as long as it is used.
  ToolSong rendered = renderToolSong(packed, -1, gOptions.threads);
  const Song& song = *rendered.song;
  const StereoMeasures all = measureStereo(song.samples, song.frameCount);
  // Row 0 of the position just past the last one is where the music ends; the frames beyond it are
  // the tail.
  const double music = songSeconds(&song, song.positionCount, 0);
  std::printf("song: %d %s, %d %s: %.1f s of music and the %.1f s tail after it, measured together\n", song.channelCount,
              song.channelCount == 1 ? "channel" : "channels", song.positionCount,
              song.positionCount == 1 ? "position" : "positions", music, song.frameCount / double(kSongSampleRate) - music);
  std::printf("integrated loudness     %s\n", number(all.loudness, "LUFS").c_str());
  std::printf("loudness range          %s\n", number(all.loudnessRange, "LU").c_str());
  std::printf("true peak               %s (left %s, right %s)\n",
              number(std::max(all.truePeak[0], all.truePeak[1]), "dBTP").c_str(), number(all.truePeak[0]).c_str(),
              number(all.truePeak[1]).c_str());
  std::printf("sample peak             %s\n", number(std::max(all.samplePeak[0], all.samplePeak[1]), "dBFS").c_str());
  std::printf("left/right correlation  %.3f\n", all.correlation);
  std::printf("clipped samples         %lld\n", static_cast<long long>(all.clippedSamples));

  std::printf("\nposition  start    loudness     true peak     clipped\n");
  // The loop reads starts[p + 1], so the list needs one entry more than there are positions: the
  // last one closes the last position.
  const std::vector<int32_t> starts = positionStartFrames(song);
  for (int p = 0; p < song.positionCount; ++p) {
    // Both ends are held to the rendered length, so no slice reads past the samples; a position
    // that starts beyond it has zero frames.
    const int32_t from = std::min(starts[p], song.frameCount), to = std::min(starts[p + 1], song.frameCount);
    // Left and right alternate, so frame f starts at sample 2 * f, computed in 64 bits to keep the
    // doubling from overflowing. The slice is cut from the full mix and includes notes still
    // ringing from earlier positions.
    const StereoMeasures m = measureStereo(song.samples + 2 * int64_t(from), to - from);
    std::printf("%-9d %-8s %-12s %-13s %lld\n", p, minutes(from / double(kSongSampleRate)).c_str(),
                number(m.loudness, "LUFS").c_str(), number(std::max(m.truePeak[0], m.truePeak[1]), "dBTP").c_str(),
                static_cast<long long>(m.clippedSamples));
  }
  if (gOptions.noChannels) return 0;

  std::printf("\nchannel   loudness     true peak     clipped\n");
  for (int c = 0; c < packed.channelCount; ++c) {
    // Each solo render is released at the end of its pass, so only one is held beside the full
    // mix.
    ToolSong solo = renderToolSong(packed, c, gOptions.threads);
    const StereoMeasures m = measureStereo(solo.song->samples, solo.song->frameCount);
    std::printf("%-9d %-12s %-13s %lld\n", c, number(m.loudness, "LUFS").c_str(),
                number(std::max(m.truePeak[0], m.truePeak[1]), "dBTP").c_str(),
                static_cast<long long>(m.clippedSamples));
    // Shows each row as soon as its channel is measured, even when stdout is a pipe and would hold
    // the text back.
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace
