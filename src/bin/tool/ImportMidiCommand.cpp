// sillow-tool import-midi: turns a Standard MIDI File into song source, through a map of
// tracks to song channels and controllers to parameters, with a template song's instruments.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ContentSources.h"
#include "OutputFile.h"
#include "ToolCommand.h"
#include "contentc/MidiImport.h"
#include "contentc/TextFile.h"

namespace {

// An empty templateSong means that no template was given; the other three are required options.
struct ImportOptions {
  std::string midi, map, templateSong, out;
} gOptions;

void defineImport(CLI::App& app) {
  app.add_option("--map", gOptions.map, "the map of tracks to song channels and controllers to parameters")
      ->required()
      ->type_name("MAP");
  app.add_option("--template", gOptions.templateSong, "the song whose instruments, master gain and positions the "
                                                       "song takes")
      ->type_name("SONG");
  app.add_option("FILE.mid", gOptions.midi, "the MIDI file to read")->required()->type_name("");
  app.add_option("OUT.song", gOptions.out, "the song source to write")->required()->type_name("");
}

int runImport();

const ToolCommand command(
    "import-midi", "turn a MIDI file into song source", "FILE.mid --map MAP [--template SONG] OUT.song",
    "Notes and mapped controllers become events on rows (sixteenth notes) of the song\n"
    "channels the map names; the tempo is the file's. What the song cannot hold as the\n"
    "file has it (notes off the grid, a rounded tempo, unmapped tracks ...) is listed on\n"
    "stderr. content/README.md describes the map.\n",
    defineImport, runImport);

// The inputs are read before the output is opened, so a bad map or template leaves no temporary
// behind, and the template has been compiled by the time OUT.song is written.
int runImport() {
  std::string bytes, error;
  if (!readTextFile(gOptions.midi, &bytes)) return failure("cannot read " + gOptions.midi);
  MidiFile file;
  // A char can be negative, so the bytes are copied as uint8_t: the 0xFF that opens a MIDI meta
  // event arrives as 255, not -1.
  if (!readMidiFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), &file, &error))
    return failure(gOptions.midi + ": " + error);
  MidiMap map;
  if (!readMidiMapFile(gOptions.map, &map, &error)) return failure(error);
  // Both live to the end of the function because the import takes templatePacked by address;
  // without --template it stays zeroed and a null pointer is passed instead.
  CompiledSong templateSong;
  PackedSong templatePacked{};
  if (!gOptions.templateSong.empty()) {
    if (!compileSongSource(gOptions.templateSong, &templateSong, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());  // file:line messages, as every song command prints them
      return 1;
    }
    templatePacked = templateSong.packed();
  }
  OutputFile out(gOptions.out);
  if (!out.error().empty()) return failure(out.error());

  CompiledSong song;
  std::vector<std::string> report;
  if (!importMidiSong(file, map, gOptions.templateSong.empty() ? nullptr : &templatePacked, &song, &report, &error))
    return failure(gOptions.midi + ": " + error);
  // These lines tell what the song could not hold and are no failure: the import goes on and can
  // still return 0.
  for (const std::string& line : report) std::fprintf(stderr, "%s: %s\n", gOptions.midi.c_str(), line.c_str());

  // For a.mid and b.map without a template the first line reads "# Imported from a.mid with the
  // map b.map."
  std::string text = "# Imported from " + gOptions.midi + " with the map " + gOptions.map +
                     (gOptions.templateSong.empty() ? "" : " and the template " + gOptions.templateSong) + ".\n" +
                     dumpSong(song.packed());
  std::ofstream stream(out.path(), std::ios::binary);
  stream << text;
  // Closing flushes the buffered text, so the one test after it covers a failed open, a failed
  // write and a disk that fills at the end.
  stream.close();
  if (!stream) return failure("cannot write " + gOptions.out);
  return out.commit(&error) ? 0 : failure(error);
}

}  // namespace
