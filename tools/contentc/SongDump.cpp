// Packed song arrays back to song source, and to the generated C++ of the built-in song.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contentc/SongCompiler.h"
#include "contentc/SongNames.h"
#include "synth/ParameterId.h"

namespace {

// The shortest decimal text that reads back as the same float.
std::string number(float value) {
  char text[32];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtof(text, nullptr) == value) break;
  }
  return text;
}

float wordFloat(uint32_t word) {
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

std::string eventText(uint32_t word, uint32_t valueWord) {
  if (word & 0x80000000u) {
    uint32_t id = word & 0x7FFFFFFFu;
    uint32_t s = sectionOf(id), n = nodeOf(id), p = parameterOf(id);
    std::string target = (id % 10 == 0 && p >= 1 && s <= 3)
                             ? std::to_string(s) + "." + std::to_string(n) + "." + std::to_string(p)
                             : std::to_string(id);
    return "set:" + target + "=" + number(wordFloat(valueWord));
  }
  // The note forms compile to words with bits 24-30 clear; anything else stays a raw word.
  uint32_t kind = word >> 16 & 0xFF, note = word >> 8 & 0xFF, velocity = word & 0xFF;
  bool plain = (word >> 24) == 0;
  if (plain && kind == 0x90 && note < 128 && velocity < 128) return songNoteName(note) + ":" + std::to_string(velocity);
  if (plain && kind == 0x80 && note < 128 && velocity == 0) return songNoteName(note) + ":off";
  char text[24];
  std::snprintf(text, sizeof text, "word:0x%08" PRIX32, word);
  return text;
}

void dumpInstrument(const PackedSong& song, int channel, std::string& out, int& record, int& connection,
                    int& param, int& route) {
  for (int section = 0; section < song.sectionCount; ++section) {
    int count = song.sectionCounts[channel * song.sectionCount + section];
    if (count == 0) continue;
    if (section < 3) out += std::string(songSectionName(section)) + "\n";
    const SongNodeType* created[33] = {};
    for (int r = 0; r < count; ++r) {
      const uint8_t* bytes = song.nodeRecords + record;
      record += section == 2 ? 5 : 4;
      int index = bytes[0], code = bytes[1];
      const SongNodeType* type = nullptr;
      if (section == 3) {
        out += "settings";
        type = &songSettingsType();
      } else if (code == kSettingsType) {
        type = index < 33 ? created[index] : nullptr;
        out += "  " + std::to_string(index) + " params";
      } else {
        type = songNodeTypeByCode(section, index, code);
        if (index < 33) created[index] = type;
        out += "  " + std::to_string(index) + " " + (type ? type->name : "#" + std::to_string(code));
      }
      for (int c = 0; c < bytes[3]; ++c, connection += 3) {
        const uint8_t* link = song.connectionRecords + connection;
        out += " in" + std::to_string(link[0]) + "=" + std::to_string(link[1]);
        if (link[2] != 0) out += "." + std::to_string(link[2]);
      }
      for (int m = 1; m <= bytes[2]; ++m)
        out += " " + songParameterName(type, m) + "=" + number(song.parameterValues[param++]);
      for (int m = 0; section == 2 && m < bytes[4]; ++m, ++route) {
        const SongModulationRoute& to = song.modulationRoutes[route];
        out += " route=" + std::to_string(sectionOf(to.targetId)) + "." + std::to_string(nodeOf(to.targetId)) +
               "." + std::to_string(modulationSlotOf(to.targetId)) + ":" + number(to.amount);
      }
      out += "\n";
    }
  }
}

template <typename T>
void cppArray(std::string& out, const char* type, const char* name, const T* data, int count,
              std::string (*item)(T)) {
  if (count == 0) return;
  out += std::string("const ") + type + " " + name + "[] = {";
  for (int i = 0; i < count; ++i) out += (i % 16 == 0 ? "\n  " : " ") + item(data[i]) + ",";
  out += "\n};\n";
}

std::string cppUnsigned(uint32_t v) { return std::to_string(v) + "u"; }
std::string cppByte(uint8_t v) { return std::to_string(v); }
std::string cppShort(uint16_t v) { return std::to_string(v); }
std::string cppInt(int32_t v) { return std::to_string(v); }
std::string cppFloat(float v) {
  char text[40];
  std::snprintf(text, sizeof text, "%af", v);
  return text;
}
std::string cppRoute(SongModulationRoute r) { return "{" + cppInt(r.targetId) + ", " + cppFloat(r.amount) + "}"; }

}  // namespace

std::string dumpSong(const PackedSong& song) {
  std::string out = "tempo " + std::to_string(song.tempo) + "\nmaster-gain " + number(song.masterGain) +
                    "\npositions";
  for (int p = 0; p < song.positionCount; ++p) out += " " + std::to_string(song.rowsPerPosition[p]);
  out += "\npatterns " + std::to_string(song.patternCount) + "\n";

  int record = 0, connection = 0, param = 0, route = 0;
  for (int c = 0; c < song.channelCount; ++c) {
    out += "\nchannel " + std::to_string(c) + "\norder";
    for (int p = 0; p < song.positionCount; ++p) out += " " + std::to_string(song.orderData[c * song.positionCount + p]);
    out += "\n";
    dumpInstrument(song, c, out, record, connection, param, route);
    out += "end\n";
  }

  int start = 0;
  for (int p = 0; p < song.patternCount; ++p) {
    int end = start + song.patternLengths[p];
    if (end > start) {
      out += "\npattern " + std::to_string(p) + "\n";
      int row = 0, lineRow = -1;
      for (int i = start; i < end; ++i) {
        uint32_t word = song.eventWords[i];
        row = (row + song.eventRows[i]) & 0xFF;
        if (row != lineRow) {
          if (lineRow >= 0) out += "\n";
          char label[8];
          std::snprintf(label, sizeof label, "%3d", row);
          out += label;
          lineRow = row;
        }
        bool parameter = (word & 0x80000000u) && i + 1 < end;
        out += " " + eventText(word, parameter ? song.eventWords[i + 1] : 0);
        if (parameter) ++i;
      }
      out += "\nend\n";
    }
    start = end;
  }
  return out;
}

std::string songToCpp(const PackedSong& song) {
  std::string out = "// Generated by sillow-contentc from the song source. Do not edit.\n"
                    "#include \"music/PackedSong.h\"\n\nnamespace {\n";
  int sectionBytes = song.channelCount * song.sectionCount;
  cppArray<uint8_t>(out, "uint8_t", "kSectionCounts", song.sectionCounts, sectionBytes, cppByte);
  cppArray<uint8_t>(out, "uint8_t", "kNodeRecords", song.nodeRecords, song.nodeRecordsSize, cppByte);
  cppArray<uint8_t>(out, "uint8_t", "kConnectionRecords", song.connectionRecords, song.connectionRecordsSize, cppByte);
  cppArray<float>(out, "float", "kParameterValues", song.parameterValues, song.parameterValueCount, cppFloat);
  cppArray<SongModulationRoute>(out, "SongModulationRoute", "kModulationRoutes", song.modulationRoutes,
                                song.modulationRouteCount, cppRoute);
  cppArray<uint16_t>(out, "uint16_t", "kRowsPerPosition", song.rowsPerPosition, song.positionCount, cppShort);
  cppArray<int32_t>(out, "int32_t", "kPatternLengths", song.patternLengths, song.patternCount, cppInt);
  cppArray<uint32_t>(out, "uint32_t", "kEventWords", song.eventWords, song.eventWordCount, cppUnsigned);
  cppArray<uint8_t>(out, "uint8_t", "kEventRows", song.eventRows, song.eventWordCount, cppByte);
  cppArray<uint8_t>(out, "uint8_t", "kOrderData", song.orderData, song.channelCount * song.positionCount, cppByte);
  out += "}  // namespace\n\n";

  auto ref = [](const char* name, int count) { return std::string(count > 0 ? name : "nullptr"); };
  out += "const PackedSong kBuiltinSong = {\n  " + std::to_string(song.tempo) + ", " +
         std::to_string(song.channelCount) + ", " + std::to_string(song.sectionCount) + ", " +
         std::to_string(song.positionCount) + ", " + std::to_string(song.patternCount) + ", " +
         cppFloat(song.masterGain) + ",\n  " + ref("kSectionCounts", sectionBytes) + ",\n  " +
         ref("kNodeRecords", song.nodeRecordsSize) + ", " + std::to_string(song.nodeRecordsSize) + ",\n  " +
         ref("kConnectionRecords", song.connectionRecordsSize) + ", " + std::to_string(song.connectionRecordsSize) +
         ",\n  " + ref("kParameterValues", song.parameterValueCount) + ", " +
         std::to_string(song.parameterValueCount) + ",\n  " + ref("kModulationRoutes", song.modulationRouteCount) +
         ", " + std::to_string(song.modulationRouteCount) + ",\n  " + ref("kRowsPerPosition", song.positionCount) +
         ", " + ref("kPatternLengths", song.patternCount) + ", " + ref("kEventWords", song.eventWordCount) + ", " +
         ref("kEventRows", song.eventWordCount) + ", " + std::to_string(song.eventWordCount) + ",\n  " +
         ref("kOrderData", song.channelCount * song.positionCount) + ",\n};\n";
  return out;
}
