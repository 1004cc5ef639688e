// sillow-tool patch: plays one instrument definition with a list of timed notes into a WAV file.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ContentSources.h"
#include "OutputFile.h"
#include "ToolCommand.h"
#include "contentc/SongNames.h"
#include "music/Song.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "music/WavWriter.h"
#include "synth/Instrument.h"
#include "synth/Voice.h"

namespace {

constexpr double kTailSeconds = 2.0;  // rendered after the last note ends
constexpr int kEndlessSeconds = 60;   // after the tail: a voice still sounding then never ends

struct NoteEvent {
  int64_t frame;
  bool on;
  int note, velocity;
};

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
  app.add_option("FILE OUT.wav", gOptions.files, "the song source and the WAV file to write")
      ->expected(1, 2)
      ->type_name("");
}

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
  std::istringstream in(text);
  std::string item;
  while (in >> item) {
    const std::string bad = "bad note '" + item + "': ";
    size_t at = item.find('@'), colon = item.find(':', at), slash = item.find('/', colon);
    if (at == std::string::npos || colon == std::string::npos) return bad + "not NOTE@START:LENGTH";
    int note = parseSongNote(item.substr(0, at));
    char* end = nullptr;
    std::string startText = item.substr(at + 1, colon - at - 1);
    double start = std::strtod(startText.c_str(), &end);
    if (startText.empty() || *end != '\0') return bad + "START is not a number";
    std::string lengthText = item.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1);
    double length = std::strtod(lengthText.c_str(), &end);
    if (lengthText.empty() || *end != '\0') return bad + "LENGTH is not a number";
    long velocity = 100;
    if (slash != std::string::npos) {
      std::string velocityText = item.substr(slash + 1);
      velocity = std::strtol(velocityText.c_str(), &end, 10);
      if (velocityText.empty() || *end != '\0') return bad + "VELOCITY is not a whole number";
    }
    if (note < 0 || note > 127) return bad + "NOTE must be 0 to 127 or a name such as C-4";
    if (velocity < 0 || velocity > 127) return bad + "VELOCITY must be 0 to 127";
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
  if (!gOptions.song.empty()) files.insert(files.begin(), gOptions.song);
  if (files.size() != 2) return usageError(command, "needs one song source (FILE or --song FILE) and OUT.wav");
  const std::string &input = files[0], &output = files[1];
  std::vector<NoteEvent> events;
  if (std::string problem = parseNotes(gOptions.notes, events); !problem.empty()) return usageError(command, problem);
  std::stable_sort(events.begin(), events.end(),
                   [](const NoteEvent& a, const NoteEvent& b) { return a.frame < b.frame; });

  CompiledSong compiled;
  std::string error;
  if (!compileSongSource(input, &compiled, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int channel = gOptions.channel;
  if (channel < 0 && compiled.channelCount != 1)
    return failure(input + " has " + std::to_string(compiled.channelCount) + " channels; choose one with --channel");
  if (channel >= compiled.channelCount)
    return usageError(command, "--channel needs a channel 0-" + std::to_string(compiled.channelCount - 1) + ", not " +
                                   std::to_string(channel));
  if (channel < 0) channel = 0;
  OutputFile wav(output);
  if (!wav.error().empty()) return failure(wav.error());

  std::fesetround(FE_TOWARDZERO);  // as the show renders
  SongPtr song(createSong(compiled.packed()));
  unpackSong(song.get());
  song->instruments = buildSongInstruments(song.get());  // destroyed with the song
  Instrument* instrument = song->instruments[channel];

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
    out = renderMixedBlock(&instrument, 1, mix, song->masterGain, out, &song->nonFiniteSamples);
  }

  // What a new instrument most often gets wrong: notes that never end, and gains that clip.
  // A long release may outlast the tail: the voices get up to a minute more, unwritten.
  auto soundingVoices = [&] {
    int n = 0;
    for (const Voice* voice : instrument->voices) n += voice->isActive();
    return n;
  };
  int16_t scratch[2 * kSongBlockFrames];
  for (int32_t b = 0; b < kEndlessSeconds * kSongSampleRate / kSongBlockFrames && soundingVoices() > 0; ++b)
    renderMixedBlock(&instrument, 1, mix, song->masterGain, scratch, &song->nonFiniteSamples);
  std::fesetround(FE_TONEAREST);
  reportNonFiniteSamples(song->nonFiniteSamples);
  if (const int sounding = soundingVoices(); sounding > 0)
    std::fprintf(stderr,
                 "sillow-tool: warning: %d voice%s still sound%s %d s after the last note ended: a voice ends when "
                 "its ASDRGain has released (give it releaseTime and the attackCurve, decayCurve and releaseCurve; "
                 "a curve of 0 never gets there)\n",
                 sounding, sounding == 1 ? "" : "s", sounding == 1 ? "s" : "", kEndlessSeconds + int(kTailSeconds));
  long clipped = 0;
  for (size_t i = 0; i < samples.size(); i += 2)
    clipped += std::abs(samples[i]) >= 32767 || std::abs(samples[i + 1]) >= 32767;
  if (clipped > 0)
    std::fprintf(stderr,
                 "sillow-tool: warning: %ld of %zu frames clip: lower the gains (Mixer1 gain0 in dB, the "
                 "master-gain)\n",
                 clipped, samples.size() / 2);

  if (!writeWavFile(wav.path(), samples.data(), blocks * kSongBlockFrames, error)) return failure(wav.named(error));
  return wav.commit(&error) ? 0 : failure(error);
}

}  // namespace
