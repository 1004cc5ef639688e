#pragma once
// A song as a Standard MIDI File for a sequencer: the tempo track, then the notes of each
// song channel on the track the map gives it, and its parameter changes as the map's
// controllers.

#include <string>
#include <vector>

#include "contentc/MidiFile.h"
#include "contentc/MidiMap.h"
#include "music/PackedSong.h"

constexpr int kMidiExportTicksPerQuarter = 96;  // 24 ticks a row

// The file. *report gets one line for each kind of event that the file cannot carry as it
// is (channels the map leaves out, parameters without a controller, velocity-0 notes ...).
MidiFile exportSongMidi(const PackedSong& song, const MidiMap& map, std::vector<std::string>* report);

// The sequencer-specific event that rides with each controller change of a parameter: the
// parameter's exact value, which the controller's 128 or 16384 steps may not hold.
MidiEvent exactValueEvent(int64_t tick, int midiChannel, int parameterId, float value);
// Reads one back; false for any other event.
bool readExactValueEvent(const MidiEvent& event, int* midiChannel, int* parameterId, float* value);
