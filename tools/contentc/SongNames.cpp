/*
 * Maps between the names and the numbers used for instrument nodes, their parameters and notes, in
 * both directions. One constant table, built on first use, holds a list of node types for each
 * kind of slot; section and slot index choose the list, and a linear search by name or code finds
 * the type. The type found is then passed to the parameter functions, where a name's position in
 * the type's list gives its number. Note conversion is separate and uses plain arithmetic.
 */
#include "contentc/SongNames.h"

#include <cstdlib>

namespace {

using Names = std::vector<std::string>;

// Order matters: position plus one is the parameter number, so sustainLevel is 7. Inserting or
// reordering a name renumbers those after it, for both ASDRGain and Envelope.
const Names kEnvelopeParams = {"curveMode",  "releaseMode",  "holdMode",    "delayMode",  "attackTime",
                               "decayTime",  "sustainLevel", "releaseTime", "sustainSlope", "holdTime",
                               "attackCurve", "decayCurve",  "releaseCurve", "delayTime", "releaseDelay"};

Names wavetableParams() {
  Names names = {"coarse",      "fine",          "unisonMode",   "detune",       "spread",    "tableMode",
                 "stereoMode",  "profile",       "partialWidth", "widthExponent", "keyWidthBase",
                 "widthByOctave", "shiftAmount", "shiftExponent", "shiftSeed",    "stretch"};
  // The 16 fixed names take numbers 1 to 16, then each stage adds four: stage0Op is 17, stage1Op
  // is 21 and stage6Z, the last, is 44.
  for (int stage = 0; stage < 7; ++stage)
    for (const char* part : {"Op", "X", "Y", "Z"}) names.push_back("stage" + std::to_string(stage) + part);
  return names;
}

const Names kDelayParams = {"division", "time",           "feedback", "dry",           "wet",
                            "routing",  "highPass",       "highPassCutoff", "lowPass", "lowPassCutoff"};

// Types shared by both audio sections.
std::vector<SongNodeType> commonAudioTypes() {
  // The middle value is the type's code. Codes must be unique within a column, since a search
  // stops at the first match, but they may repeat across columns: 0 is Oscillator in voice audio
  // and LFO among the modulators.
  return {{"Filter", 1, {"type", "slope", "cutoff", "resonance", "resonanceWidth", "bandwidth"}},
          {"Mixer", 3, {"gain0", "gain1", "gain2", "gain3"}},
          {"Mixer1", 5, {"gain0"}},
          {"Pan", 6, {"position", "law"}},
          {"StereoSplit", 7, {}},
          {"StereoWidth", 8, {"width"}},
          {"CrossFade", 9, {"position", "law"}},
          {"Delay", 10, kDelayParams},
          {"Equalizer", 13, {"lowGain", "highGain", "lowFrequency", "highFrequency"}},
          {"AmplitudeModulation", 14, {"productLevel", "input0Level", "input1Level"}},
          {"Distortion", 15, {"shape", "drive", "outputLevel", "shapeAmount"}}};
}

std::vector<SongNodeType> commonModulatorTypes() {
  return {{"LFO", 0, {"waveform", "division", "rate", "amplitude", "phase", "rateDepth", "amplitudeDepth",
                      "phaseDepth"}},
          {"SampleAndHold", 2, {"division", "rate", "amount"}},
          {"Mix", 7, {"weight0", "weight1"}},
          {"Mul", 8, {}},
          {"Shape", 9, {"bend"}},
          {"Gain", 10, {"gain"}},
          {"Offset", 11, {"offset"}}};
}

struct Columns {
  std::vector<SongNodeType> voiceAudio, instrumentAudio, instrumentModulators, voiceModulators;
  SongNodeType settings{"settings", kSettingsType,
                        {"playMode", "glideTime", "glideCurve", "legatoThreshold", "velocityMode"}};

  Columns() {
    voiceAudio = commonAudioTypes();
    voiceAudio.push_back({"Oscillator", 0,
                          {"waveform", "coarse", "fine", "pulseWidth", "noiseType", "noiseColor", "phaseNoise"}});
    voiceAudio.push_back({"ASDRGain", 2, kEnvelopeParams});
    voiceAudio.push_back({"WavetableOscillator", 16, wavetableParams()});
    instrumentAudio = commonAudioTypes();
    instrumentAudio.push_back({"VoiceMix", 4, {}});
    instrumentAudio.push_back({"Chorus", 11, {"taps", "baseDelay", "lfoDepth", "lfoRate", "phaseSpread",
                                              "stereoOffset", "noiseDepth", "dry", "wet", "noiseFrequency",
                                              "noisePersistence"}});
    instrumentAudio.push_back({"Reverb", 12, {"roomShape", "matrix", "size", "lowDecay", "highDecay",
                                              "modulationRate", "modulationDepth", "inputAngle", "outputAngle",
                                              "dry", "wet"}});
    instrumentModulators = commonModulatorTypes();
    instrumentModulators.push_back({"PitchBend", 3, {}});
    instrumentModulators.push_back({"ModWheel", 4, {}});
    voiceModulators = commonModulatorTypes();
    voiceModulators.push_back({"Envelope", 1, kEnvelopeParams});
    voiceModulators.push_back({"KeyFollow", 5, {"reference"}});
    voiceModulators.push_back({"Velocity", 6, {}});
  }

  // Settings have no column, so lookups by name or code in section 3 give null; songSettingsType()
  // reaches that type instead.
  const std::vector<SongNodeType>* column(int section, int index) const {
    switch (section) {
      case 0: return &voiceAudio;
      case 1: return &instrumentAudio;
      // The 32 modulation slots split in half: 0 to 15 take instrument modulators, 16 and up take
      // voice modulators. ModWheel is therefore found at slot 15 but not at slot 16.
      case 2: return index < 16 ? &instrumentModulators : &voiceModulators;
      default: return nullptr;
    }
  }
};

const Columns& columns() {
  // Lookups hand out pointers into this table, which stay valid because it is const and lives
  // until the program exits.
  static const Columns table;
  return table;
}

}  // namespace

const char* songSectionName(int section) {
  static const char* const names[kSongSectionCount] = {"voice", "instrument", "modulation", "settings"};
  return section >= 0 && section < kSongSectionCount ? names[section] : "?";
}

// An unknown section has 0 slots, so a loop over its slots does nothing.
int songSectionSlots(int section) {
  static const int slots[kSongSectionCount] = {33, 30, 32, 1};
  return section >= 0 && section < kSongSectionCount ? slots[section] : 0;
}

const SongNodeType* findSongNodeType(int section, int index, const std::string& name) {
  const std::vector<SongNodeType>* column = columns().column(section, index);
  if (column)
    for (const SongNodeType& type : *column)
      if (type.name == name) return &type;
  return nullptr;
}

const SongNodeType* songNodeTypeByCode(int section, int index, int code) {
  const std::vector<SongNodeType>* column = columns().column(section, index);
  if (column)
    for (const SongNodeType& type : *column)
      if (type.code == code) return &type;
  return nullptr;
}

const SongNodeType& songSettingsType() { return columns().settings; }

// The type's own names are tried first, then the "pN" form, which also works with a null type. For
// Filter, both "cutoff" and "p3" give 3.
int songParameterNumber(const SongNodeType* type, const std::string& name) {
  if (type)
    for (size_t i = 0; i < type->params.size(); ++i)
      if (type->params[i] == name) return static_cast<int>(i) + 1;
  // The first digit must be 1 to 9, so "p0" and "p05" are unknown, and a misspelt name such as
  // "positon" stops here.
  if (name.size() < 2 || name[0] != 'p' || name[1] < '1' || name[1] > '9') return 0;
  char* end = nullptr;
  long number = std::strtol(name.c_str() + 1, &end, 10);
  // Trailing characters make the whole name unknown: "p12x" gives 0.
  return *end == '\0' ? static_cast<int>(number) : 0;
}

// Falls back to "pN" beyond the list, so Filter's 7 becomes "p7", which songParameterNumber reads
// back as 7.
std::string songParameterName(const SongNodeType* type, int number) {
  if (type && number >= 1 && number <= static_cast<int>(type->params.size())) return type->params[number - 1];
  return "p" + std::to_string(number);
}

namespace {
const char* const kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
}

std::string songNoteName(int note) {
  int octave = note / 12 - 1;
  // Named notes run from 12 ("C-0") to 131 ("B-9"). Testing the note itself also keeps negative
  // values away from the array index below, where the remainder could be negative.
  if (note < 12 || octave > 9) return std::to_string(note);
  return kNoteNames[note % 12] + std::to_string(octave);
}

int parseSongNote(const std::string& text) {
  if (text.empty()) return -1;
  if (text[0] >= '0' && text[0] <= '9') {
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    // The limit also rejects digit strings too long for a long, since strtol then returns the
    // largest long.
    return *end == '\0' && number <= 1000 ? static_cast<int>(number) : -1;
  }
  static const int semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // Exactly three characters are needed, so "C4" fails and a natural must be written "C-4". The
  // letter check also keeps the index into semitones within 0 to 6.
  if (text.size() != 3 || text[0] < 'A' || text[0] > 'G' || (text[1] != '-' && text[1] != '#') ||
      text[2] < '0' || text[2] > '9')
    return -1;
  // A sharp is accepted on any letter: "E#4" gives 60 + 4 + 1 = 65, which songNoteName writes as
  // "F-4".
  return (text[2] - '0' + 1) * 12 + semitones[text[0] - 'A'] + (text[1] == '#' ? 1 : 0);
}
