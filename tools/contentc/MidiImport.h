#pragma once
// A Standard MIDI File as a song: the map's tracks become song channels, their notes and
// mapped controllers events on rows (sixteenth notes), the file's tempo the song's, and
// the instruments, master gain and order positions come from a template song.

#include <string>
#include <vector>

#include "contentc/MidiFile.h"
#include "contentc/MidiMap.h"
#include "contentc/SongCompiler.h"

// Builds the song's arrays. templateSong may be null: then the channels are the map's,
// without instruments, at master gain 1, in positions of 256 rows. *report gets a line for
// everything the song cannot hold as the file has it (notes moved to the grid, a rounded
// tempo, events outside the map ...). False with the reason in *error when the file cannot
// become a song (a tempo change, more patterns or positions than a song holds ...).
bool importMidiSong(const MidiFile& file, const MidiMap& map, const PackedSong* templateSong, CompiledSong* song,
                    std::vector<std::string>* report, std::string* error);
