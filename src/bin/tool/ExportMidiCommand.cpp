// sillow-tool export-midi: writes a song's notes and mapped parameter changes as a Standard
// MIDI File, for a sequencer.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "OutputFile.h"
#include "ToolCommand.h"
#include "contentc/MidiExport.h"

namespace {

// An empty map path selects the default map; out is always given, as its option is required.
struct ExportOptions {
  ContentSources content;
  std::string map, out;
} gOptions;

void defineExport(CLI::App& app) {
  gOptions.content.addOptions(app, false, true);
  app.add_option("--map", gOptions.map, "the map of song channels to tracks and parameters to controllers")
      ->type_name("MAP");
  app.add_option("OUT.mid", gOptions.out, "the MIDI file to write")->required()->type_name("");
}

int runExport();

const ToolCommand command(
    "export-midi", "write the song as a MIDI file", "OUT.mid [--song FILE] [--map MAP]",
    "Track 1 holds the tempo and a marker at each order position; each song channel goes\n"
    "to the track and MIDI channel the map gives it (without a map: channel N on track\n"
    "N + 2), its parameter changes to the map's controllers. A row is a sixteenth note.\n"
    "What the file cannot carry is listed on stderr.\n",
    defineExport, runExport);

int runExport() {
  if (!gOptions.content.compile()) return 1;
  PackedSong song = gOptions.content.song();
  // Sized by the song's own channel count, so it follows whichever song was chosen.
  MidiMap map = defaultMidiMap(song.channelCount);
  std::string error;
  if (!gOptions.map.empty()) {
    // Starts from an empty map, so default assignments do not mix with those of the file.
    map = MidiMap();
    if (!readMidiMapFile(gOptions.map, &map, &error)) return failure(error);
  }
  // Opened and checked before the export, so an unusable output path fails before any work is
  // done.
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());

  std::vector<std::string> report;
  std::vector<uint8_t> bytes = writeMidiFile(exportSongMidi(song, map, &report));
  // Names the file the user asked for and not out.path(), which is where the bytes are written
  // first.
  for (const std::string& line : report) std::fprintf(stderr, "%s: %s\n", gOptions.out.c_str(), line.c_str());
  // Binary mode keeps the bytes as they are on platforms that translate line ends in text files.
  std::ofstream stream(out.path(), std::ios::binary);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  stream.close();
  // Tested after close(), which flushes what is still buffered, so this one test catches a failed
  // open, write or flush.
  if (!stream) return failure("cannot write " + gOptions.out);
  // Comes last, so a file that was not fully written is never committed.
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
