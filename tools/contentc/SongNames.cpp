/*
 * Translates between the numbers a packed song stores and the words song source uses for sections,
 * node types, parameters and notes. Node types are found by scanning the synthesizer's spec table,
 * by name or by code, and an entry counts only if its column mask covers the column of the given
 * section and slot. Failed lookups report through the return value alone (null, 0, -1, "?" or an
 * empty string), so callers must test it.
 */
#include "contentc/SongNames.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Modulation slots 0 to 15 use the instrument column and later slots the voice column. Every
// section other than 0 and 1 lands in that default, so callers test createsNodes first.
NodeColumn columnOf(int section, int index) {
  switch (section) {
    case 0: return kColumnVoiceAudio;
    case 1: return kColumnInstrumentAudio;
    default: return index < 16 ? kColumnInstrumentModulator : kColumnVoiceModulator;
  }
}

// Sections 0 to 2 create nodes; the settings record creates none.
bool createsNodes(int section) { return section >= 0 && section <= 2; }

}  // namespace

const char* songSectionName(int section) {
  static const char* const names[kSongSectionCount] = {"voice", "instrument", "modulation", "settings"};
  return section >= 0 && section < kSongSectionCount ? names[section] : "?";
}

int songSectionSlots(int section) {
  static const int slots[kSongSectionCount] = {33, 30, 32, 1};
  return section >= 0 && section < kSongSectionCount ? slots[section] : 0;
}

const SongNodeType* findSongNodeType(int section, int index, const std::string& name) {
  if (createsNodes(section))
    for (const SongNodeType& type : synthNodeSpecs())
      if (type.name == name && (type.columns & columnBit(columnOf(section, index)))) return &type;
  return nullptr;
}

const SongNodeType* songNodeTypeByCode(int section, int index, int code) {
  if (createsNodes(section))
    for (const SongNodeType& type : synthNodeSpecs())
      if (type.code == code && (type.columns & columnBit(columnOf(section, index)))) return &type;
  return nullptr;
}

const SongNodeType& songSettingsType() { return instrumentSettingsSpec(); }

const ParameterSpec* songParameterSpec(const SongNodeType* type, int number) {
  if (type && number >= 1 && number <= static_cast<int>(type->params.size())) return &type->params[number - 1];
  return nullptr;
}

int songParameterNumber(const SongNodeType* type, const std::string& name) {
  if (type)
    for (size_t i = 0; i < type->params.size(); ++i)
      if (type->params[i].name == name) return static_cast<int>(i) + 1;
  // The type's own names win over "pN". "pN" also works past the named parameters or with a null
  // type, and needs a first digit of 1 to 9, which leaves 0 free to mean unknown.
  if (name.size() < 2 || name[0] != 'p' || name[1] < '1' || name[1] > '9') return 0;
  char* end = nullptr;
  long number = std::strtol(name.c_str() + 1, &end, 10);
  return *end == '\0' ? static_cast<int>(number) : 0;
}

std::string songParameterName(const SongNodeType* type, int number) {
  if (const ParameterSpec* spec = songParameterSpec(type, number)) return spec->name;
  return "p" + std::to_string(number);
}

namespace {
const char* const kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
}

std::string songNoteName(int note) {
  int octave = note / 12 - 1;
  // Testing the note itself also keeps negative values away from the name table; 131 is "B-9", the
  // last named note.
  if (note < 12 || octave > 9) return std::to_string(note);
  return kNoteNames[note % 12] + std::to_string(octave);
}

int parseSongNote(const std::string& text) {
  if (text.empty()) return -1;
  if (text[0] >= '0' && text[0] <= '9') {
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && number <= 1000 ? static_cast<int>(number) : -1;
  }
  static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() != 3 || text[0] < 'A' || text[0] > 'G' || (text[1] != '-' && text[1] != '#') ||
      text[2] < '0' || text[2] > '9')
    return -1;
  // "C#4" gives (4 + 1) * 12 + 0 + 1 = 61.
  return (text[2] - '0' + 1) * 12 + semitones[text[0] - 'A'] + (text[1] == '#' ? 1 : 0);
}

std::string meantSongNote(const std::string& text) {
  if (text.size() < 2 || text.size() > 3 || !std::strchr("ABCDEFGabcdefg", text[0]) ||
      !std::isdigit(static_cast<unsigned char>(text.back())))
    return "";
  const char sign = text.size() == 3 ? text[1] : '-';
  if (!std::strchr("-#b", sign)) return "";
  // Parses the natural note, then shifts it: "Bb4" becomes "B-4", 71, less 1 is 70, returned as
  // "A#4".
  const int note = parseSongNote(std::string{static_cast<char>(std::toupper(text[0])), '-', text.back()}) +
                   (sign == '#' ? 1 : sign == 'b' ? -1 : 0);
  return note >= 0 && note <= 127 ? songNoteName(note) : "";
}
