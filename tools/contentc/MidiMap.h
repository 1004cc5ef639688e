#pragma once
// The map between a song and a MIDI file: which track (and MIDI channel) holds which song
// channel, and which controller carries which parameter, over which range of values.
//
//   channel 4 track 6                  # song channel 4 is track 6 (tracks count from 1)
//   channel 9 track 2 midi-channel 10  # only MIDI channel 10 (1-16) of track 2
//   controller 20 1.29.1 -36 0 fine    # parameter 1.29.1 (SECTION.SLOT.PARAMETER) on
//                                      # controller 20, 0 to 127 (fine: 20 and 52, 0 to
//                                      # 16383) spread evenly from -36 to 0

#include <string>
#include <vector>

struct MidiMapChannel {
  int songChannel = 0;
  int track = 1;         // from 1, in file order
  int midiChannel = -1;  // 0-15; -1: every channel of the track
  int line = 0;
};

struct MidiMapController {
  int controller = 0;  // 0-119; with fine, 0-31 and its low half on controller + 32
  bool fine = false;
  int parameterId = 0;  // section x 1000000 + slot x 1000 + parameter x 10
  double from = 0.0, to = 1.0;
  int line = 0;

  int steps() const { return fine ? 16383 : 127; }
  // The parameter value a controller value stands for.
  float value(int step) const;
  // The controller value nearest to a parameter value, within 0 to steps().
  int step(float value) const;
};

struct MidiMap {
  std::vector<MidiMapChannel> channels;
  std::vector<MidiMapController> controllers;

  // The song channel that events of this track (from 1) and MIDI channel (0-15) belong to.
  const MidiMapChannel* sourceOf(int track, int midiChannel) const;
  // Where a song channel goes in an exported file; null when the map leaves it out.
  const MidiMapChannel* destinationOf(int songChannel) const;
  // The mapping whose controller, or whose low half, is this controller number.
  const MidiMapController* controllerOf(int controller) const;
  const MidiMapController* parameterOf(int parameterId) const;
};

// Parses map text. False with "file:line: message" errors.
bool parseMidiMap(const std::string& text, const std::string& fileName, MidiMap* map,
                  std::vector<std::string>* errors);

// One track per song channel, after the tempo track: channel c on track c + 2; no controllers.
MidiMap defaultMidiMap(int channelCount);

// "1.29.1" for a parameter id.
std::string parameterIdText(int parameterId);

// Reads and parses a map file. False with its errors, or why it cannot be read, in *error.
bool readMidiMapFile(const std::string& path, MidiMap* map, std::string* error);
