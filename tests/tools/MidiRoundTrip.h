#pragma once
// The show's song taken to a MIDI file with its map and brought back with itself as the
// template, through the bytes of the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contentc/MidiExport.h"
#include "contentc/MidiImport.h"
#include "contentc/TextFile.h"

struct MidiRoundTrip {
  CompiledSong original, back;
  std::vector<std::string> exportReport, importReport;
};

inline MidiRoundTrip showSongRoundTrip() {
  MidiRoundTrip trip;
  std::string text, error;
  std::vector<std::string> errors;
  EXPECT_TRUE(readTextFile(SILLOW_SOURCE_DIR "/content/show.song", &text));
  EXPECT_TRUE(compileSong(text, "show.song", trip.original, errors));
  MidiMap map;
  EXPECT_TRUE(readMidiMapFile(SILLOW_SOURCE_DIR "/content/show.midimap", &map, &error)) << error;
  PackedSong packed = trip.original.packed();
  MidiFile file;
  EXPECT_TRUE(readMidiFile(writeMidiFile(exportSongMidi(packed, map, &trip.exportReport)), &file, &error)) << error;
  EXPECT_TRUE(importMidiSong(file, map, &packed, &trip.back, &trip.importReport, &error)) << error;
  // The song as the import writes it: its source text, compiled.
  CompiledSong written;
  EXPECT_TRUE(compileSong(dumpSong(trip.back.packed()), "back.song", written, errors));
  trip.back = written;
  return trip;
}
