// libFuzzer target for the MIDI file reader and the import. A file that reads must write to
// bytes that read as the same events, and must import, with and without a template, into a
// song whose source compiles.

#include <string>
#include <vector>

#include "contentc/MidiImport.h"
#include "contentc/TextFile.h"
#include "fuzz/FuzzFailure.h"

namespace {

// Flattens the tracks to text, so that two files can be compared as strings and the failure
// message can show the events. A difference in anything not written here goes unnoticed.
std::string eventsText(const MidiFile& file) {
  std::string out;
  for (const MidiTrack& track : file.tracks) {
    out += "track end " + std::to_string(track.endTick) + "\n";
    for (const MidiEvent& e : track.events) {
      out += std::to_string(e.tick) + " " + std::to_string(e.kind) + " " + std::to_string(e.status) + " " +
             std::to_string(e.data1) + " " + std::to_string(e.data2) + " " + std::string(e.data.begin(), e.data.end()) +
             "\n";
    }
  }
  return out;
}

// Parsed on the first call and kept for later inputs. Channels 0 and 2 read the same track with
// different MIDI channels, and channel 1 names no MIDI channel.
const MidiMap& fuzzMap() {
  static MidiMap map = [] {
    MidiMap m;
    std::vector<std::string> errors;
    parseMidiMap("channel 0 track 1 midi-channel 1\nchannel 1 track 2\nchannel 2 track 1 midi-channel 10\n"
                 "controller 7 1.29.1 -36 0\ncontroller 1 0.1.3 0 130 fine\n",
                 "fuzz.midimap", &m, &errors);
    return m;
  }();
  return map;
}

// Compiled once, like the map. The appended text adds a channel 2, so the template has an entry
// for the highest channel the map names.
const CompiledSong& fuzzTemplate() {
  static CompiledSong song = [] {
    CompiledSong s;
    std::string text;
    std::vector<std::string> errors;
    readTextFile(SILLOW_SOURCE_DIR "/tests/data/songs/two-channels.song", &text);
    compileSong(text + "channel 2\norder 0 0\nend\n", "template.song", s, errors);
    return s;
  }();
  return song;
}

// A refused import is a valid outcome; only a song that was accepted must survive the dump and
// compile. The failure message takes the first error, so it relies on a failed compile having
// reported one.
void importMustCompile(const MidiFile& file, const PackedSong* templateSong) {
  CompiledSong song, again;
  std::vector<std::string> report, errors;
  std::string error;
  if (!importMidiSong(file, fuzzMap(), templateSong, &song, &report, &error)) return;
  std::string text = dumpSong(song.packed());
  if (!compileSong(text, "imported.song", again, errors)) fuzzFailure("the imported song does not compile:", errors.front() + "\n" + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MidiFile file, again;
  std::string error;
  // Most mutated bytes are no MIDI file, which is not a failure.
  if (!readMidiFile(std::vector<uint8_t>(data, data + size), &file, &error)) return 0;
  if (!readMidiFile(writeMidiFile(file), &again, &error)) fuzzFailure("the written file does not read:", error);
  if (eventsText(again) != eventsText(file)) fuzzFailure("the written file reads as other events:", eventsText(file));

  PackedSong templateSong = fuzzTemplate().packed();
  importMustCompile(file, nullptr);
  importMustCompile(file, &templateSong);
  return 0;
}
