// sillow-tool audio: renders the soundtrack, or one channel of it, into a WAV file.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ContentSources.h"
#include "OutputFile.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "music/Song.h"
#include "music/WavWriter.h"

namespace {

// A one-line progress bar on a terminal: the order position reached, then the message.
// The position is read from the message ("rendering pattern 03 / 06"): a parallel render
// has sequenced the whole song before its blocks render.
void drawProgress(const char* message) {
  int done = 0, total = 1;
  if (std::sscanf(message, "rendering pattern %d / %d", &done, &total) != 2 || total <= 0) {
    done = 0;
    total = 1;
  }
  char bar[31];
  int filled = done * 30 / total;
  for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
  bar[30] = '\0';
  std::fprintf(stderr, "\r[%s] %-40s", bar, message);
  std::fflush(stderr);
}

struct AudioOptions {
  ContentSources content;
  int channel = -1;
  int threads = 0;
  std::string out;
} gOptions;

void defineAudio(CLI::App& app) {
  app.add_option("--channel", gOptions.channel, "render only channel N (0-based); the others stay silent")
      ->check(CLI::Range(0, 255))
      ->type_name("N");
  addThreadsOption(app, gOptions.threads);
  gOptions.content.addOptions(app, false, true);
  app.add_option("OUT.wav", gOptions.out, "the WAV file to write")->required()->type_name("");
}

int runAudio();

const ToolCommand command("audio", "render the soundtrack (or one channel) to a WAV file",
                          "[--channel N] [--threads N] [--song FILE] OUT.wav",
                          "Renders the song as the show does: 16-bit stereo at 44100 Hz.\n", defineAudio, runAudio);

int runAudio() {
  if (!gOptions.content.compile()) return 1;
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());
  PackedSong packed = gOptions.content.song();
  const int channel = gOptions.channel;
  if (channel >= packed.channelCount)
    return usageError(command, "--channel needs a channel 0-" + std::to_string(packed.channelCount - 1) + ", not " +
                                   std::to_string(channel));

  // A solo channel keeps its own order list; the others play the empty pattern 0 throughout.
  std::vector<uint8_t> order(packed.orderData, packed.orderData + packed.channelCount * packed.positionCount);
  if (channel >= 0) {
    for (int c = 0; c < packed.channelCount; ++c)
      if (c != channel) std::fill(order.begin() + c * packed.positionCount, order.begin() + (c + 1) * packed.positionCount, 0);
    packed.orderData = order.data();
  }

  SongPtr song(createSong(packed));
  if (isatty(STDERR_FILENO)) gSongProgress = drawProgress;
  std::fesetround(FE_TOWARDZERO);  // the show renders with truncating float rounding
  unpackSong(song.get());
  renderSong(song.get(), gOptions.threads);
  std::fesetround(FE_TONEAREST);
  if (gSongProgress) std::fputc('\n', stderr);
  gSongProgress = nullptr;

  std::string error;
  if (!writeWavFile(out.path(), song->samples, song->frameCount, error)) return failure(out.named(error));
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
