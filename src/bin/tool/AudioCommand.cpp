// sillow-tool audio: renders the built-in soundtrack, or one channel of it, into a WAV file.

#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToolCommand.h"
#include "music/Song.h"
#include "music/WavWriter.h"

namespace {

const Song* gRendering = nullptr;

// A one-line progress bar on a terminal: the order position reached, then the message.
void drawProgress(const char* message) {
  int done = 0, total = 1;
  if (gRendering && std::strncmp(message, "rendering", 9) == 0) {
    done = gRendering->currentPosition;
    total = gRendering->positionCount > 0 ? gRendering->positionCount : 1;
  }
  char bar[31];
  int filled = done * 30 / total;
  for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
  bar[30] = '\0';
  std::fprintf(stderr, "\r[%s] %-40s", bar, message);
  std::fflush(stderr);
}

int runAudio(const std::vector<std::string>& args);

const ToolCommand command("audio", "render the built-in soundtrack (or one channel) to a WAV file",
                          "usage: sillow-tool audio [--channel N] OUT.wav\n"
                          "  Renders the built-in song as the show does: 16-bit stereo at 44100 Hz.\n"
                          "  --channel N  render only channel N (0-based); the others stay silent\n",
                          runAudio);

int runAudio(const std::vector<std::string>& args) {
  int channel = -1;
  std::string output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--channel") {
      if (i + 1 >= args.size()) return usageError(command, "--channel needs a channel number");
      char* end = nullptr;
      long value = std::strtol(args[++i].c_str(), &end, 10);
      if (args[i].empty() || *end != '\0' || value < 0 || value >= kBuiltinSong.channelCount)
        return usageError(command, "--channel needs a channel 0-" + std::to_string(kBuiltinSong.channelCount - 1) +
                                       ", not '" + args[i] + "'");
      channel = static_cast<int>(value);
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usageError(command, "unknown option '" + args[i] + "'");
    } else if (output.empty()) {
      output = args[i];
    } else {
      return usageError(command, "only one output file");
    }
  }
  if (output.empty()) return usageError(command, "missing OUT.wav");

  // A solo channel keeps its own order list; the others play the empty pattern 0 throughout.
  PackedSong packed = kBuiltinSong;
  std::vector<uint8_t> order(packed.orderData, packed.orderData + packed.channelCount * packed.positionCount);
  if (channel >= 0) {
    for (int c = 0; c < packed.channelCount; ++c)
      if (c != channel) std::fill(order.begin() + c * packed.positionCount, order.begin() + (c + 1) * packed.positionCount, 0);
    packed.orderData = order.data();
  }

  Song* song = createSong(packed);
  gRendering = song;
  if (isatty(STDERR_FILENO)) gSongProgress = drawProgress;
  std::fesetround(FE_TOWARDZERO);  // the show renders with truncating float rounding
  unpackSong(song);
  renderSong(song);
  std::fesetround(FE_TONEAREST);
  if (gSongProgress) std::fputc('\n', stderr);
  gSongProgress = nullptr;

  std::string error;
  if (!writeWavFile(output, song->samples, song->frameCount, error)) {
    std::fprintf(stderr, "sillow-tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
