// sillow-tool video: the frames of `frames` and the soundtrack between two times, muxed by
// ffmpeg into an H.264/AAC file.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "OutputFile.h"
#include "ProgramPipe.h"
#include "Progress.h"
#include "ToolCommand.h"
#include "ToolOptions.h"
#include "app/FrameCapture.h"
#include "app/SoundOutput.h"
#include "app/ZPlayer.h"
#include "music/Song.h"

namespace {

struct VideoOptions {
  ContentSources content;
  // A negative `to` means that --to was not given: the option accepts nothing below 0, so -1
  // cannot come from the command line.
  double from = 0, to = -1, fps = 30;
  int width = 1920, height = 1080;
  std::string out;
} gOptions;

void defineVideo(CLI::App& app) {
  app.add_option("OUT.mp4", gOptions.out, "the video file to write")->required()->type_name("");
  gOptions.content.addOptions(app, true, true);
  addNumberOption(app, "--from", &gOptions.from, "show time of the first frame in seconds (default 0)", 0)
      ->type_name("A");
  addNumberOption(app, "--to", &gOptions.to, "end time in seconds (default the end of the song)", 0)->type_name("B");
  addNumberOption(app, "--fps", &gOptions.fps, "frames per second (default 30)", 0)->type_name("F");
  addSizeOption(app, &gOptions.width, &gOptions.height, "frame size in pixels, even sides (default 1920x1080)");
}

// Declared ahead because the command object needs its address, while its body passes the command
// object to usageError.
int runVideo();

// Constructing this object at program start registers the command, before main searches the
// registry.
const ToolCommand command(
    "video", "export the show between two times as an H.264/AAC video",
    "OUT.mp4 [--scene FILE] [--song FILE] [--from A] [--to B] [--fps F] [--size WxH]",
    "Frame k shows A + k / F seconds, as `frames` renders it; the sound is the soundtrack from\n"
    "A on, the same samples the show plays, so that it stays in step with the pictures.\n"
    "Needs the ffmpeg program (with libx264) on PATH.\n",
    defineVideo, runVideo);

// Writes the soundtrack's frames [first, first + count) as raw 16-bit stereo, silence past
// its end; false when the file cannot be written.
bool writeSoundSection(const std::string& path, const Song& song, size_t first, size_t count) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const size_t total = static_cast<size_t>(song.frameCount);
  // With 100 frames in the song, first = 80 and count = 50, 20 frames are available and 30 are
  // silence. A start at or past the end gives 0, and testing it first keeps the unsigned
  // subtraction from wrapping.
  const size_t available = first < total ? std::min(count, total - first) : 0;
  // A frame is two 16-bit samples: the offset counts samples, hence the 2, and the item size
  // counts bytes, hence the 4.
  bool ok = std::fwrite(song.samples + 2 * first, 4, available, file) == available;
  const std::vector<int16_t> silence(2 * 4096, 0);
  // The silence goes out in blocks of at most 4096 frames, so a long tail needs no buffer of its
  // own length.
  for (size_t left = count - available; ok && left > 0;) {
    const size_t n = std::min<size_t>(left, 4096);
    ok = std::fwrite(silence.data(), 4, n, file) == n;
    left -= n;
  }
  // fclose comes first in the condition so that the file is closed even after a failed write; it
  // also reports buffered data that could not be flushed.
  return std::fclose(file) == 0 && ok;
}

// 17 significant digits bring back the same double when read again, so the encoder gets the very
// rate that the frame times are computed with.
std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

int runVideo() {
  // The option's minimum of 0 lets 0 itself through, and the frame times and the sound length
  // divide by fps.
  if (gOptions.fps <= 0) return usageError(command, "--fps must be positive");
  // yuv420p stores colour at half the width and height, so both sides must be divisible by two.
  if (gOptions.width % 2 || gOptions.height % 2)
    return usageError(command, "--size needs an even width and height for H.264 video");
  if (gOptions.to >= 0 && gOptions.to <= gOptions.from) return usageError(command, "need --from < --to");
  const std::string ffmpeg = findProgram("ffmpeg");
  if (ffmpeg.empty()) return failure("video needs the ffmpeg program, and there is none on PATH (install ffmpeg)");

  if (!gOptions.content.compile()) return 1;
  gOptions.content.checkInstruments();
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());
  FrameCapture capture;
  // Set before the capture starts; the last argument 0 keeps a driver that the user has already
  // chosen in the environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  SceneMessages messages = gOptions.content.loadMessages();
  if (!capture.start(gOptions.width, gOptions.height, gOptions.content.scene(), gOptions.content.song(), &error, 0,
                     nullptr, &messages))
    return failure(error);
  if (messages.failed()) return failure("the scene's shaders do not build (see above); nothing written");
  const double from = gOptions.from, fps = gOptions.fps;
  // The song's length is read from the player only after capture.start has succeeded, so a --from
  // past the default end cannot be rejected with the early checks.
  const double to = gOptions.to >= 0 ? gOptions.to : gPlayer->musicLength;
  if (to <= from) return usageError(command, "--from lies at or past the end of the song");
  const long count = captureFrameCount(from, to, fps);
  // A negative count is how captureFrameCount reports a range with too many frames.
  if (count < 0) return usageError(command, "more than " + std::to_string(kMaxCaptureFrames) + " frames");

  // Sound frame j of the video plays with show time A + j / 44100.
  // Once written the sound file loses its name: ffmpeg reads it through the descriptor it
  // inherits, so nothing is left behind however this process ends.
  char soundPath[] = "/tmp/sillow-video-XXXXXX";
  // mkstemp creates the file and returns an open descriptor. writeSoundSection opens the same file
  // again by name, so this descriptor's own position stays at the start.
  const int soundFile = mkstemp(soundPath);
  if (soundFile < 0) return failure("cannot make a temporary file for the sound");
  // The length comes from the frame count, not from to - from, so that the sound lasts as long as
  // the pictures: 90 frames at 30 fps take 3 seconds of sound.
  const size_t soundFrames = soundFrameAt(static_cast<double>(count) / fps);
  const bool soundWritten = writeSoundSection(soundPath, *gSong, soundFrameAt(from), soundFrames);
  // Removed only after writing, which needs the name, and on failure too; the open descriptor
  // keeps the data alive.
  std::remove(soundPath);
  const std::string soundInput = "/dev/fd/" + std::to_string(soundFile);

  const std::string size = std::to_string(gOptions.width) + "x" + std::to_string(gOptions.height);
  ProgramPipe encoder;
  // A failed sound write skips starting the encoder, and the error text below is chosen by the
  // same flag. Input 0 is the raw RGB pictures on the pipe, input 1 the raw sound, as the two -map
  // arguments select them.
  if (!soundWritten || !encoder.start(ffmpeg,
                                      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", number(fps),
                                       "-i", "pipe:0", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", soundInput,
                                       "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                       "-crf", "18", "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart",
                                       out.path()},
                                      &error)) {
    close(soundFile);
    return failure(soundWritten ? error : "cannot write the sound to " + std::string(soundPath));
  }

  out.writtenBy(encoder.pid());

  std::vector<uint8_t> rgb;
  bool fed = true;
  // The first failed write ends the loop, as there is no use in rendering frames that the encoder
  // no longer takes.
  for (long k = 0; k < count && fed; ++k) {
    capture.renderFrame(captureFrameTime(from, k, fps), &rgb);
    fed = encoder.write(rgb.data(), rgb.size());
    showProgress(k + 1, count);
  }
  // Called even after a failed write, so that the exit code is there for the message; the sound
  // descriptor stays open until then.
  const int code = encoder.finish();
  out.writtenBy(-1);
  close(soundFile);
  // Both results count: the encoder may refuse a frame, or take them all and still fail while
  // finishing the file. Only when both are good is the output committed.
  if (!fed || code != 0) return failure("ffmpeg failed (exit code " + std::to_string(code) + "); no video written");
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
