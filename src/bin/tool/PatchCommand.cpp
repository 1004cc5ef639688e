// sillow-tool patch: plays one instrument definition with a list of timed notes into a WAV file.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ContentSources.h"
#include "InstrumentPlay.h"
#include "OutputFile.h"
#include "ToolCommand.h"
#include "contentc/SongNames.h"
#include "music/Song.h"
#include "music/WavWriter.h"

namespace {

constexpr double kTailSeconds = 2.0;  // rendered after the last note ends

// CLI11 fills this through references taken in definePatch, so the object must outlive the parse,
// which a global does. A channel of -1 means that --channel was not given.
struct PatchOptions {
  std::string song, notes;
  int channel = -1;
  std::vector<std::string> files;
} gOptions;

void definePatch(CLI::App& app) {
  app.add_option("--song", gOptions.song, "the song source whose instrument plays (instead of FILE)")
      ->type_name("FILE");
  app.add_option("--channel", gOptions.channel, "the channel whose instrument plays, for a song of several")
      ->check(CLI::Range(0, 255))
      ->type_name("N");
  app.add_option("--notes", gOptions.notes, "the notes to play")->required()->type_name("LIST");
  // One name is enough when --song gives the source, otherwise both are needed; runPatch tells the
  // two cases apart.
  app.add_option("FILE OUT.wav", gOptions.files, "the song source and the WAV file to write")
      ->expected(1, 2)
      ->type_name("");
}

// Declared ahead because the command object below takes its address, while its body passes that
// same object to usageError.
int runPatch();

const ToolCommand command(
    "patch", "play one instrument definition with listed notes into a WAV file",
    "FILE|--song FILE [--channel N] --notes \"NOTE@START:LENGTH ...\" OUT.wav",
    "FILE is a song source; the instrument of its one channel, or of channel N, plays the notes.\n"
    "NOTE is a number (60) or a name (C-4), START and LENGTH are seconds;\n"
    "NOTE@START:LENGTH/VELOCITY sets the velocity (default 100).\n"
    "Example: --notes \"60@0:1.5 64@0.5:1\"\n",
    definePatch, runPatch);

// Adds the note-on and note-off events of the list; returns "" or what is wrong with which note.
std::string parseNotes(const std::string& text, std::vector<NoteEvent>& events) {
  // Items are split at white space. The first bad one ends the parse with the events of earlier
  // notes still in the vector, so a caller must not use them after an error.
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const std::string bad = "bad note '" + item + "': ";
    // Each search starts at the separator before it: "60@0:1.5/90" gives at 2, colon 4 and slash
    // 8. A missing '@' makes the later searches start at npos and find nothing.
    size_t at = item.find('@'), colon = item.find(':', at), slash = item.find('/', colon);
    if (at == std::string::npos || colon == std::string::npos)
      return bad + "not NOTE@START:LENGTH (C-4@0:1 plays C-4 from 0 s for 1 s)";
    int note = parseSongNote(item.substr(0, at));
    // Only an unreadable note, below 0, is looked up for a likely spelling. Without one the item
    // goes on to the range check below, which turns it down.
    if (const std::string meant = note < 0 ? meantSongNote(item.substr(0, at)) : ""; !meant.empty())
      return bad + "the note '" + item.substr(0, at) + "' is written '" + meant +
             "' (a letter A-G, then '-' or '#', then the octave 0-9: C-4 is note 60, C#4 61)";
    char* end = nullptr;
    std::string startText = item.substr(at + 1, colon - at - 1);
    double start = std::strtod(startText.c_str(), &end);
    // strtod stops at once on empty text, where *end is already the terminator, so emptiness needs
    // its own test. The test of *end rejects trailing text such as "1s".
    if (startText.empty() || *end != '\0') return bad + "START is not a number";
    std::string lengthText = item.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1);
    double length = std::strtod(lengthText.c_str(), &end);
    if (lengthText.empty() || *end != '\0') return bad + "LENGTH is not a number";
    long velocity = 100;
    if (slash != std::string::npos) {
      std::string velocityText = item.substr(slash + 1);
      // strtol pins an overflowing number to the limits of long, so the range check below still
      // refuses it.
      velocity = std::strtol(velocityText.c_str(), &end, 10);
      if (velocityText.empty() || *end != '\0') return bad + "VELOCITY is not a whole number";
    }
    if (note < 0 || note > 127) return bad + "NOTE must be 0 to 127 or a name such as C-4";
    if (velocity < 0 || velocity > 127) return bad + "VELOCITY must be 0 to 127";
    // The negated comparisons also refuse NaN, which strtod accepts as a number; an infinite
    // length fails the limit on the sum.
    if (!(start >= 0) || !(length > 0) || start + length > 3600)
      return bad + "it must start at 0 s or later, last longer than 0 s and end within 3600 s";
    int64_t on = static_cast<int64_t>(start * kSongSampleRate);
    int64_t off = static_cast<int64_t>((start + length) * kSongSampleRate);
    events.push_back({on, true, note, static_cast<int>(velocity)});
    events.push_back({off, false, note, 0});
  }
  return events.empty() ? "the note list is empty" : "";
}

int runPatch() {
  std::vector<std::string> files = gOptions.files;
  // The source named by --song takes the first place, so the list reads source, then output,
  // either way. Giving --song as well as FILE makes three names and is refused.
  if (!gOptions.song.empty()) files.insert(files.begin(), gOptions.song);
  if (files.size() != 2) return usageError(command, "needs one song source (FILE or --song FILE) and OUT.wav");
  const std::string &input = files[0], &output = files[1];
  std::vector<NoteEvent> events;
  // The one problem, without the whole help that would bury it.
  if (std::string problem = parseNotes(gOptions.notes, events); !problem.empty()) {
    std::fprintf(stderr, "sillow-tool: %s\n", problem.c_str());
    return 2;
  }
  // Stable, so events on one frame keep the order of the list: in "60@0:1 60@1:1" the first note's
  // off stays ahead of the second one's on. A note too short to span a frame still goes on before
  // it goes off.
  std::stable_sort(events.begin(), events.end(),
                   [](const NoteEvent& a, const NoteEvent& b) { return a.frame < b.frame; });

  CompiledSong compiled;
  std::string error;
  if (!compileSongSource(input, &compiled, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int channel = gOptions.channel;
  // Without --channel only a song of exactly one channel leaves no doubt; it then plays channel 0.
  if (channel < 0 && compiled.channelCount != 1)
    return failure(input + " has " + std::to_string(compiled.channelCount) + " channels; choose one with --channel");
  if (channel >= compiled.channelCount)
    return usageError(command, "--channel needs a channel 0-" + std::to_string(compiled.channelCount - 1) + ", not " +
                                   std::to_string(channel));
  if (channel < 0) channel = 0;
  // Opened before the notes are rendered, so a bad output name is reported without waiting for the
  // sound.
  OutputFile wav(output);
  if (!wav.error().empty()) return failure(wav.error());

  const InstrumentPlay play = playInstrument(compiled.packed(), channel, events, kTailSeconds);
  reportNonFiniteSamples(play.nonFiniteSamples);
  std::fputs(instrumentWarnings(play, "sillow-tool: warning: ").c_str(), stderr);

  // The samples hold two values per frame, hence half their number as the frame count.
  if (!writeWavFile(wav.path(), play.samples.data(), static_cast<int32_t>(play.samples.size() / 2), error))
    return failure(wav.named(error));
  // Reached only after the whole WAV file was written; a failed write returns above without a
  // commit.
  return wav.commit(&error) ? 0 : failure(error);
}

}  // namespace
