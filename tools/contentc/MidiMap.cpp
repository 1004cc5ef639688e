/*
 * Reads the text that says which MIDI track and controller feeds which song channel and parameter,
 * and answers look-ups in both directions. parseMidiMap checks each line against the entries
 * already accepted and refuses clashes, so the look-ups can return the first match. It goes on
 * after a bad line to gather all errors, which readMidiMapFile joins into one text. Controllers
 * also convert between their steps and parameter values.
 */
#include "contentc/MidiMap.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "contentc/TextFile.h"

namespace {

// Writes the value only on success. The range is checked as a long, before narrowing to int could
// change the number.
bool wholeNumber(const std::string& text, long low, long high, int* value) {
  // strtol would read an empty text as 0 with its end at the terminator, which would pass as a
  // number.
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // The end must be the terminator, so "12x" fails; errno catches numbers too large for a long.
  if (*end != '\0' || errno != 0 || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

bool finiteNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // The bound keeps the number within a float, which MidiMapController::value returns.
  return *end == '\0' && errno == 0 && std::isfinite(*value) && std::fabs(*value) <= 3.4e38;
}

// SECTION.SLOT.PARAMETER as a pattern's set: writes it.
bool parameterId(const std::string& text, int* id) {
  std::istringstream in(text);
  std::string part[3];
  int number[3];
  // Highest section, slot and parameter. Each stays within its decimal places in the id: parameter
  // 99 adds 990, below the 1000 of a slot.
  const long highest[3] = {3, 32, 99};
  for (int i = 0; i < 3; ++i) {
    // The parameter counts from 1, the other two from 0; "1.2.3" becomes 1002030.
    if (!std::getline(in, part[i], '.') || !wholeNumber(part[i], i == 2 ? 1 : 0, highest[i], &number[i])) return false;
  }
  std::string rest;
  if (std::getline(in, rest)) return false;
  *id = number[0] * 1000000 + number[1] * 1000 + number[2] * 10;
  return true;
}

// A negative MIDI channel stands for the whole track, so it collides with any other entry on that
// track.
bool overlaps(const MidiMapChannel& a, const MidiMapChannel& b) {
  return a.track == b.track && (a.midiChannel < 0 || b.midiChannel < 0 || a.midiChannel == b.midiChannel);
}

}  // namespace

// Step 0 gives from and the last step gives to. from may be the greater of the two, which turns
// the controller round.
float MidiMapController::value(int step) const {
  return static_cast<float>(from + (to - from) * step / steps());
}

// The reverse of value, to the nearest step; values outside the range go to the first or last
// step. It divides by to - from, which is why the parser refuses equal ends.
int MidiMapController::step(float value) const {
  double at = std::nearbyint((value - from) / (to - from) * steps());
  return static_cast<int>(std::fmin(std::fmax(at, 0.0), steps()));
}

// Null means that the map does not take this source. The pointer leads into the channels vector
// and holds only until that changes.
const MidiMapChannel* MidiMap::sourceOf(int track, int midiChannel) const {
  for (const MidiMapChannel& c : channels)
    if (c.track == track && (c.midiChannel < 0 || c.midiChannel == midiChannel)) return &c;
  return nullptr;
}

const MidiMapChannel* MidiMap::destinationOf(int songChannel) const {
  for (const MidiMapChannel& c : channels)
    if (c.songChannel == songChannel) return &c;
  return nullptr;
}

// The low half of a fine controller has the number 32 higher: an entry for 1 also answers to 33.
const MidiMapController* MidiMap::controllerOf(int controller) const {
  for (const MidiMapController& c : controllers)
    if (c.controller == controller || (c.fine && c.controller + 32 == controller)) return &c;
  return nullptr;
}

const MidiMapController* MidiMap::parameterOf(int id) const {
  for (const MidiMapController& c : controllers)
    if (c.parameterId == id) return &c;
  return nullptr;
}

// Entries are added to what the map already holds, and good lines are kept even when others fail.
// Pass an empty errors list, since the result is whether it is empty at the end.
bool parseMidiMap(const std::string& text, const std::string& fileName, MidiMap* map,
                  std::vector<std::string>* errors) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto error = [&](const std::string& message) { errors->push_back(fileName + ":" + std::to_string(number) + ": " + message); };
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::vector<std::string> words;
    // A word that begins with # ends the line; a # inside a word is part of it.
    for (std::string word; in >> word && word[0] != '#';) words.push_back(word);
    if (words.empty()) continue;

    if (words[0] == "channel") {
      MidiMapChannel entry;
      entry.line = number;
      bool ok = words.size() >= 2 && wholeNumber(words[1], 0, 255, &entry.songChannel);
      if (!ok) {
        error("'channel' needs a song channel 0-255");
        continue;
      }
      bool hasTrack = false;
      // Options come as pairs of name and value, in either order; a name without a value fails the
      // line.
      for (size_t i = 2; ok && i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
          ok = false;
        } else if (words[i] == "track") {
          ok = wholeNumber(words[i + 1], 1, 65535, &entry.track);
          hasTrack = ok;
        } else if (words[i] == "midi-channel") {
          ok = wholeNumber(words[i + 1], 1, 16, &entry.midiChannel);
          // Written as 1-16 in the map but kept as 0-15, as MidiEvent::channel gives it.
          entry.midiChannel -= 1;
        } else {
          ok = false;
        }
      }
      if (!ok || !hasTrack) {
        error("write 'channel N track T' (tracks from 1), optionally followed by 'midi-channel M' (1-16)");
        continue;
      }
      bool clash = false;
      // Only accepted entries are compared, so a refused line causes no further errors.
      for (const MidiMapChannel& other : map->channels) {
        if (other.songChannel == entry.songChannel) {
          error("song channel " + words[1] + " is already mapped on line " + std::to_string(other.line));
          clash = true;
        } else if (overlaps(other, entry)) {
          error("track " + std::to_string(entry.track) + " is already read for song channel " +
                std::to_string(other.songChannel) + " on line " + std::to_string(other.line) +
                "; give both lines different MIDI channels");
          clash = true;
        }
        if (clash) break;
      }
      if (!clash) map->channels.push_back(entry);
    } else if (words[0] == "controller") {
      MidiMapController entry;
      entry.line = number;
      // With fine the limit is 31, as the low half lies 32 higher; otherwise it is 119, since
      // 120-127 are MIDI's channel mode messages.
      entry.fine = words.size() == 6 && words[5] == "fine";
      if ((words.size() != 5 && !entry.fine) || !wholeNumber(words[1], 0, entry.fine ? 31 : 119, &entry.controller) ||
          !parameterId(words[2], &entry.parameterId) || !finiteNumber(words[3], &entry.from) ||
          !finiteNumber(words[4], &entry.to)) {
        error("write 'controller CC SECTION.SLOT.PARAMETER FROM TO [fine]' (CC 0-119, with fine 0-31)");
        continue;
      }
      if (entry.from == entry.to) {
        error("the controller's range needs two different ends");
        continue;
      }
      bool clash = false;
      for (const MidiMapController& other : map->controllers) {
        // Numbers clash when equal or when one is the low half of the other: after a fine
        // controller 1, a line for 33 is refused, and the reverse.
        bool sameNumber = other.controller == entry.controller || (other.fine && other.controller + 32 == entry.controller) ||
                          (entry.fine && entry.controller + 32 == other.controller);
        if (sameNumber || other.parameterId == entry.parameterId) {
          error(std::string(sameNumber ? "the controller" : "parameter " + words[2]) + " is already mapped on line " +
                std::to_string(other.line));
          clash = true;
          break;
        }
      }
      if (!clash) map->controllers.push_back(entry);
    } else {
      error("unknown statement '" + words[0] + "' (channel or controller)");
    }
  }
  return errors->empty();
}

MidiMap defaultMidiMap(int channelCount) {
  MidiMap map;
  // Song channel 0 reads track 2, channel 1 track 3 and so on; -1 takes all MIDI channels of the
  // track.
  for (int c = 0; c < channelCount; ++c) map.channels.push_back({c, c + 2, -1, 0});
  return map;
}

// The reverse of parameterId: 1002030 gives "1.2.3".
std::string parameterIdText(int id) {
  return std::to_string(id / 1000000) + "." + std::to_string(id % 1000000 / 1000) + "." + std::to_string(id % 1000 / 10);
}

bool readMidiMapFile(const std::string& path, MidiMap* map, std::string* error) {
  std::string text;
  if (!readTextFile(path, &text)) return *error = "cannot read the map " + path, false;
  std::vector<std::string> errors;
  if (parseMidiMap(text, path, map, &errors)) return true;
  error->clear();
  for (const std::string& e : errors) *error += (error->empty() ? "" : "\n") + e;
  return false;
}
