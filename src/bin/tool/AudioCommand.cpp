// sillow-tool audio: renders the soundtrack, or one channel of it, into a WAV file.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>

#include "ContentSources.h"
#include "OutputFile.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "SongRender.h"
#include "music/WavWriter.h"

namespace {

struct AudioOptions {
  ContentSources content;
  // -1 means no single channel was asked for; the option's range check starts at 0, so it cannot
  // be typed in.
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

// Declared early because command takes its address, while its body in turn passes command to
// usageError.
int runAudio();

const ToolCommand command("audio", "render the soundtrack (or one channel) to a WAV file",
                          "[--channel N] [--threads N] [--song FILE] OUT.wav",
                          "Renders the song as the show does: 16-bit stereo at 44100 Hz.\n", defineAudio, runAudio);

int runAudio() {
  if (!gOptions.content.compile()) return 1;
  OutputFile out(gOptions.out);
  // Checked before the render, so an output error found by now costs no rendering time.
  if (!out.error().empty()) return failure(out.error());
  const PackedSong packed = gOptions.content.song();
  const int channel = gOptions.channel;
  // The parser only limits N to 255; the real count is known once the song is compiled. With 8
  // channels, 8 is refused and the message names 0-7.
  if (channel >= packed.channelCount)
    return usageError(command, "--channel needs a channel 0-" + std::to_string(packed.channelCount - 1) + ", not " +
                                   std::to_string(channel));

  ToolSong rendered = renderToolSong(packed, channel, gOptions.threads);
  // A borrowed pointer: rendered owns the song and must live until the file is written.
  const Song* song = rendered.song.get();

  std::string error;
  if (!writeWavFile(out.path(), song->samples, song->frameCount, error)) return failure(out.named(error));
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
