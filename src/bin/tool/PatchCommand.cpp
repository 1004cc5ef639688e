// sillow-tool patch: plays one instrument definition with a list of timed notes into a WAV file.

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ToolCommand.h"
#include "contentc/SongCompiler.h"
#include "contentc/SongNames.h"
#include "contentc/TextFile.h"
#include "music/Song.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "music/WavWriter.h"
#include "synth/Instrument.h"

namespace {

constexpr double kTailSeconds = 2.0;  // rendered after the last note ends

struct NoteEvent {
  int64_t frame;
  bool on;
  int note, velocity;
};

int runPatch(const std::vector<std::string>& args);

const ToolCommand command(
    "patch", "play one instrument definition with listed notes into a WAV file",
    "usage: sillow-tool patch FILE --notes \"NOTE@START:LENGTH ...\" OUT.wav\n"
    "  FILE is a song source with one channel; its instrument plays the notes.\n"
    "  NOTE is a number (60) or a name (C-4), START and LENGTH are seconds;\n"
    "  NOTE@START:LENGTH/VELOCITY sets the velocity (default 100).\n"
    "  Example: --notes \"60@0:1.5 64@0.5:1\"\n",
    runPatch);

bool parseNotes(const std::string& text, std::vector<NoteEvent>& events) {
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    size_t at = item.find('@'), colon = item.find(':', at), slash = item.find('/', colon);
    if (at == std::string::npos || colon == std::string::npos) return false;
    int note = parseSongNote(item.substr(0, at));
    char* end = nullptr;
    std::string startText = item.substr(at + 1, colon - at - 1);
    double start = std::strtod(startText.c_str(), &end);
    if (startText.empty() || *end != '\0') return false;
    std::string lengthText = item.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1);
    double length = std::strtod(lengthText.c_str(), &end);
    if (lengthText.empty() || *end != '\0') return false;
    long velocity = 100;
    if (slash != std::string::npos) {
      std::string velocityText = item.substr(slash + 1);
      velocity = std::strtol(velocityText.c_str(), &end, 10);
      if (velocityText.empty() || *end != '\0') return false;
    }
    if (note < 0 || note > 127 || velocity < 0 || velocity > 127 || !(start >= 0) || !(length > 0) ||
        start + length > 3600)
      return false;
    int64_t on = static_cast<int64_t>(start * kSongSampleRate);
    int64_t off = static_cast<int64_t>((start + length) * kSongSampleRate);
    events.push_back({on, true, note, static_cast<int>(velocity)});
    events.push_back({off, false, note, 0});
  }
  return !events.empty();
}

int runPatch(const std::vector<std::string>& args) {
  std::string input, notes, output;
  bool haveNotes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--notes") {
      if (i + 1 >= args.size()) return usageError(command, "--notes needs a list of notes");
      notes = args[++i];
      haveNotes = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usageError(command, "unknown option '" + args[i] + "'");
    } else if (input.empty()) {
      input = args[i];
    } else if (output.empty()) {
      output = args[i];
    } else {
      return usageError(command, "too many arguments");
    }
  }
  if (input.empty() || output.empty() || !haveNotes) return usageError(command, "needs FILE, --notes and OUT.wav");
  std::vector<NoteEvent> events;
  if (!parseNotes(notes, events)) return usageError(command, "bad note list '" + notes + "'");
  std::stable_sort(events.begin(), events.end(),
                   [](const NoteEvent& a, const NoteEvent& b) { return a.frame < b.frame; });

  std::string text;
  if (!readTextFile(input, &text)) {
    std::fprintf(stderr, "sillow-tool: cannot read %s\n", input.c_str());
    return 1;
  }
  CompiledSong compiled;
  std::vector<std::string> errors;
  if (!compileSong(text, input, compiled, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  if (compiled.channelCount != 1) {
    std::fprintf(stderr, "sillow-tool: %s has %d channels; a patch has one\n", input.c_str(), compiled.channelCount);
    return 1;
  }

  std::fesetround(FE_TOWARDZERO);  // as the show renders
  Song* song = createSong(compiled.packed());
  unpackSong(song);
  Instrument* instrument = buildSongInstruments(song)[0];

  // Each event is queued for the block that contains its frame.
  int64_t end = events.back().frame + static_cast<int64_t>(kTailSeconds * kSongSampleRate);
  int32_t blocks = static_cast<int32_t>(end / kSongBlockFrames + 1);
  std::vector<int16_t> samples(static_cast<size_t>(blocks) * kSongBlockFrames * 2);
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  size_t next = 0;
  int16_t* out = samples.data();
  for (int32_t b = 0; b < blocks; ++b) {
    int64_t blockEnd = static_cast<int64_t>(b + 1) * kSongBlockFrames;
    for (; next < events.size() && events[next].frame < blockEnd; ++next) {
      if (events[next].on) {
        instrument->queueNoteOn(events[next].note, events[next].velocity);
      } else {
        instrument->queueNoteOff(events[next].note);
      }
    }
    out = renderMixedBlock(&instrument, 1, mix, song->masterGain, out);
  }
  std::fesetround(FE_TONEAREST);

  std::string error;
  if (!writeWavFile(output, samples.data(), blocks * kSongBlockFrames, error)) {
    std::fprintf(stderr, "sillow-tool: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
