/*
 * Compiles song text into the flat arrays that a PackedSong points at. The parser goes line by
 * line, remembers which block it is in and hands the line's tokens to that block's handler. Errors
 * are collected so that one run reports many of them. Checks that need a whole channel run when
 * its block ends, those that need the whole song after the last line, and packing follows only
 * when there are no errors. Warnings do not stop it.
 */
#include "contentc/SongCompiler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "contentc/Diagnostic.h"
#include "contentc/SongNames.h"
#include "contentc/Suggestions.h"
#include "contentc/TextFile.h"
#include "music/Song.h"
#include "synth/Instrument.h"
#include "synth/ParameterId.h"

namespace {

constexpr int kMaxParameterNumber = 99;  // parameter ids keep the number in two decimal digits
constexpr int kMaxPatterns = 256;        // order entries are bytes

// Input inputSlot of a node reads output sourceOutput of the node in slot source of the same
// section. The line is kept because the source is checked only when the channel ends.
struct Connection {
  int inputSlot, source, sourceOutput, line;
};

// One node line of a section. A 'params' line for a filled slot makes a second record with that
// index: its code is kSettingsType, while its type is that of the node, so that parameter names
// still resolve.
struct NodeRecord {
  int index = 0;
  int code = 0;
  const SongNodeType* type = nullptr;
  std::vector<Connection> connections;
  // Keyed by parameter number, from 1. Packing relies on the sorted keys to find the highest
  // number given.
  std::map<int, float> params;
  std::vector<SongModulationRoute> routes;
  int line = 0;
};

struct Channel {
  // Indexed by section: 0 voice, 1 instrument, 2 modulation, 3 settings. The last holds at most
  // one record.
  std::vector<NodeRecord> sections[kSongSectionCount];
  std::vector<int> order;
  int line = 0;
  int orderLine = 0;
};

// A note or raw word takes one entry in words. A parameter change takes two: the id with bit 31
// set, then the bits of its float value.
struct Event {
  int row;
  std::vector<uint32_t> words;
  int line = 0;
};

// The whole text must be a number: "12x" stops at the x and fails. strtol sets errno on overflow
// but does not clear it, so it is cleared first. The value is overwritten even on failure.
bool parseInt(const std::string& text, long& value, int base = 10) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, base);
  return *end == '\0' && errno == 0;
}

bool parseFloat(const std::string& text, float& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  // strtof also accepts "inf" and "nan", which the last test turns down.
  return *end == '\0' && errno == 0 && std::isfinite(value);
}

uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline yields no empty part after a final separator. Adding it makes "1." split into "1" and
  // "", so that the number check can reject the empty half.
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

// Serves for one text only: the members carry state from line to line and are not reset. The error
// list is held by reference and must outlive the parser.
class SongParser {
 public:
  SongParser(const std::string& fileName, std::vector<std::string>& errors) : fileName_(fileName), errors_(errors) {}

  bool parse(const std::string& text, CompiledSong& song);

 private:
  void error(int line, const std::string& message) { diagnostics_.push_back({line, message}); }

  void topLevel(const std::vector<std::string>& tokens);
  void channelLine(const std::vector<std::string>& tokens);
  void nodeRecord(const std::vector<std::string>& tokens);
  void settings(const std::vector<std::string>& tokens);
  bool recordToken(NodeRecord& record, int section, const std::string& token);
  void patternLine(const std::vector<std::string>& tokens);
  bool event(const std::string& token, Event& event);
  void closeBlock();
  void checkChannel(const Channel& channel);
  void checkLength();
  void checkParameterChanges();
  void checkNoteEnds();
  void pack(CompiledSong& song);

  std::string fileName_;
  std::vector<std::string>& errors_;
  std::vector<Diagnostic> diagnostics_;
  std::vector<Diagnostic> warnings_;
  int line_ = 0;

  // Stays -1 until a valid value is read, as patternCount_ does, so later checks can tell that it
  // is absent.
  long tempo_ = -1;
  float masterGain_ = 0.0f;
  std::vector<uint16_t> positions_;
  int positionsLine_ = 0;
  int tempoLine_ = 0;
  long patternCount_ = -1;
  int patternsLine_ = 0;
  std::vector<Channel> channels_;
  std::map<int, std::vector<Event>> patterns_;
  // Holds a key as soon as it appears, even with a bad value, so that it is not reported as
  // missing as well.
  std::set<std::string> constantsSeen_;

  enum Block { kTop, kChannel, kPattern } block_ = kTop;
  int blockLine_ = 0;
  // The section that node lines go to, or -1 before the channel's first section heading.
  int section_ = -1;
  // The number of the open pattern, or -1 when its heading had an error. Its rows are then still
  // checked, but their events are not kept.
  int pattern_ = 0;
};

// On failure the caller's song is left as it was, since only pack writes to it.
bool SongParser::parse(const std::string& text, CompiledSong& song) {
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    ++line_;
    std::vector<std::string> tokens;
    std::istringstream words(raw);
    std::string word;
    while (words >> word) {
      // A # starts a comment only at the start of a word, so the note C#4:100 stays whole.
      if (word[0] == '#') break;
      tokens.push_back(word);
    }
    if (tokens.empty()) continue;
    // A new heading ends an open block first, so that the line is then read at top level and not
    // as a row or node of the old block.
    if (block_ != kTop && (tokens[0] == "channel" || tokens[0] == "pattern")) closeBlock();
    if (block_ == kTop) {
      topLevel(tokens);
    } else if (tokens[0] == "end" && tokens.size() == 1) {
      if (block_ == kChannel) checkChannel(channels_.back());
      block_ = kTop;
    } else if (block_ == kChannel) {
      channelLine(tokens);
    } else {
      patternLine(tokens);
    }
  }
  int last = line_ > 0 ? line_ : 1;
  if (block_ != kTop) closeBlock();
  // A constant given with a bad value has had its error already.
  for (const char* key : {"tempo", "master-gain", "positions", "patterns"})
    if (!constantsSeen_.count(key)) error(last, std::string("missing '") + key + "'");
  if (channels_.empty()) error(last, "the song has no channel");
  if (tempo_ > 0 && !positions_.empty()) checkLength();
  checkParameterChanges();
  // Errors found when a channel closes belong to earlier lines: report them all in line order.
  errors_ = formatDiagnostics(fileName_, diagnostics_);
  // Past this point tempo, positions, patterns and order lists are known to be complete, which the
  // next two steps count on.
  if (!errors_.empty()) return false;
  checkNoteEnds();
  // Packing replaces the whole song, so the warnings have to be stored after it.
  pack(song);
  for (Diagnostic& d : warnings_) d.message = "warning: " + d.message;
  song.warnings = formatDiagnostics(fileName_, warnings_);
  return true;
}

// A block that a new block or the end of the file interrupts: reported at its first line,
// and checked like a closed one.
void SongParser::closeBlock() {
  error(blockLine_, std::string(block_ == kChannel ? "channel" : "pattern") + " without 'end'");
  if (block_ == kChannel) checkChannel(channels_.back());
  block_ = kTop;
}

// A parameter change in a pattern reaches the node in its slot of every channel that plays
// the pattern; its value must be one that node takes.
void SongParser::checkParameterChanges() {
  for (size_t c = 0; c < channels_.size(); ++c) {
    const Channel& channel = channels_[c];
    // The set visits a pattern once per channel, however often the order list repeats it.
    for (int p : std::set<int>(channel.order.begin(), channel.order.end())) {
      auto pattern = patterns_.find(p);
      // Pattern 0 and patterns that were never defined have no entry, and so nothing to check.
      if (pattern == patterns_.end()) continue;
      for (const Event& e : pattern->second) {
        // Raw words are single, so two words with bit 31 set on the first mark a parameter change.
        if (e.words.size() != 2 || !(e.words[0] & 0x80000000u)) continue;
        const int32_t id = static_cast<int32_t>(e.words[0] & 0x7FFFFFFFu);
        const int section = sectionOf(id), slot = nodeOf(id);
        // A change may be given as one bare id, which can decode to a section that does not exist.
        if (section < 0 || section >= kSongSectionCount) continue;
        const SongNodeType* type = section == 3 && slot == 0 ? &songSettingsType() : nullptr;
        // A 'params' record shares the slot of its node, so it is passed over and the type comes
        // from the node itself. Section 3 has no slots to search and takes the settings type at
        // slot 0.
        for (const NodeRecord& r : channel.sections[section])
          if (section != 3 && r.index == slot && r.code != kSettingsType) type = r.type;
        const ParameterSpec* spec = songParameterSpec(type, parameterOf(id));
        float value = 0.0f;
        std::memcpy(&value, &e.words[1], sizeof value);
        // Without a spec there is no range to hold the value to, so a change aimed at an empty
        // slot or an unknown number passes here.
        if (spec && !inRange(*spec, value))
          error(e.line, "parameter '" + spec->name + "' of " + type->name + " (slot " + std::to_string(slot) +
                            " of channel " + std::to_string(c) + ") must be " + rangeText(*spec));
      }
    }
  }
}

// Plays each channel's notes as its instrument holds them: a note-off releases every voice of
// its note (one held entry of it with playMode 1, where a note-on at legatoThreshold or above
// lets go of the notes before it). What is still held when the song ends sounds on through
// the tail; a note-off on a row past its position's end is never dispatched.
void SongParser::checkNoteEnds() {
  // Keyed by line and word and shared by all channels, so a pattern played at many positions warns
  // once for each such note-off.
  std::set<std::pair<int, uint32_t>> dropped;
  for (size_t c = 0; c < channels_.size(); ++c) {
    const Channel& channel = channels_[c];
    const std::map<int, float>* settings = channel.sections[3].empty() ? nullptr : &channel.sections[3][0].params;
    // A setting that is not given counts as 0. With playMode 1 and no legatoThreshold, each
    // sounding note-on therefore lets go of the notes before it.
    auto setting = [&](int number) {
      auto it = settings ? settings->find(number) : std::map<int, float>::const_iterator();
      return settings && it != settings->end() ? it->second : 0.0f;
    };
    const bool oneVoice = setting(Instrument::kPlayMode) == 1.0f;
    const float legatoThreshold = setting(Instrument::kLegatoThreshold);
    std::vector<std::pair<int, int>> held;  // note, line of its note-on
    // The held list lives across positions, so a note may start in one pattern and be released in
    // a later one.
    for (size_t p = 0; p < channel.order.size() && p < positions_.size(); ++p) {
      auto pattern = patterns_.find(channel.order[p]);
      if (pattern == patterns_.end()) continue;
      std::vector<Event> events = pattern->second;
      // Lines may stand in any row order in the text. The stable sort puts them in playing order
      // and keeps events on one row as written, just as packing does.
      std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.row < b.row; });
      for (const Event& e : events) {
        if (e.words.size() != 1 || (e.words[0] & 0x80000000u)) continue;
        // The kind sits in bits 16-23, the note in 8-15 and the velocity in 0-7: 0x903C64 is a
        // note-on for note 60 at velocity 100.
        const uint32_t kind = (e.words[0] >> 16) & 0xFF;
        const int note = static_cast<int>((e.words[0] >> 8) & 0xFF), velocity = static_cast<int>(e.words[0] & 0xFF);
        if (kind != 0x80 && kind != 0x90) continue;
        // A position of 32 rows plays rows 0-31. A note-on beyond that is skipped without a
        // warning, as it never starts to sound.
        if (e.row >= positions_[p]) {
          if (kind == 0x80 && dropped.insert({e.line, e.words[0]}).second)
            warnings_.push_back({e.line, songNoteName(note) + ":off on row " + std::to_string(e.row) +
                                             " lies past the end of order position " + std::to_string(p) + " (" +
                                             std::to_string(positions_[p]) + " rows, rows 0-" +
                                             std::to_string(positions_[p] - 1) + ") of channel " + std::to_string(c) +
                                             ": the song never plays it"});
          continue;
        }
        auto same = [note](const std::pair<int, int>& h) { return h.first == note; };
        if (kind == 0x80) {
          if (oneVoice) {
            // With one voice the same note can be held twice, and a note-off takes away only its
            // oldest entry.
            auto it = std::find_if(held.begin(), held.end(), same);
            if (it != held.end()) held.erase(it);
          } else {
            held.erase(std::remove_if(held.begin(), held.end(), same), held.end());
          }
        } else if (velocity > 0) {
          if (oneVoice && velocity >= legatoThreshold) held.clear();
          // Striking a held note again replaces its entry, so one note-off is enough and a warning
          // points at the latest note-on.
          if (!oneVoice) held.erase(std::remove_if(held.begin(), held.end(), same), held.end());
          held.push_back({note, e.line});
        }
      }
    }
    // A note still held twice gets a single warning, at the line of its older entry.
    std::set<int> warned;
    for (const auto& [note, line] : held)
      if (warned.insert(note).second)
        warnings_.push_back({line, songNoteName(note) + " on channel " + std::to_string(c) +
                                       " is never released: no " + songNoteName(note) +
                                       ":off follows it before the song ends, so it holds through the 10 s tail "
                                       "(as long as its envelope sustains)"});
  }
}

void SongParser::checkLength() {
  const double frames = songFrameCount(tempo_, positions_);
  if (frames >= kMaxSongFrames)
    error(std::max(positionsLine_, tempoLine_), "the song lasts " + std::to_string(static_cast<long long>(frames)) +
                                                    " frames at tempo " + std::to_string(tempo_) +
                                                    "; the frame counter holds at most 2147483647");
}

void SongParser::topLevel(const std::vector<std::string>& tokens) {
  const std::string& key = tokens[0];
  long value = 0;
  bool constant = key == "tempo" || key == "master-gain" || key == "positions" || key == "patterns";
  // The key is recorded before its value is checked, so a second line is refused even when the
  // first one was wrong.
  if (constant && !constantsSeen_.insert(key).second) return error(line_, "'" + key + "' given twice");
  if (key == "tempo") {
    if (tokens.size() != 2 || !parseInt(tokens[1], value) || value < 1 || value > 1000)
      return error(line_, "'tempo' needs beats per minute (1-1000)");
    tempo_ = value;
    tempoLine_ = line_;
  } else if (key == "master-gain") {
    if (tokens.size() != 2)
      return error(line_, "'master-gain' takes one number, not " + std::to_string(tokens.size() - 1));
    if (!parseFloat(tokens[1], masterGain_)) return error(line_, "'master-gain' needs a number, not '" + tokens[1] + "'");
  } else if (key == "positions") {
    positions_.clear();
    positionsLine_ = line_;
    for (size_t i = 1; i < tokens.size(); ++i) {
      // The upper limit is what a uint16_t holds.
      if (!parseInt(tokens[i], value) || value < 1 || value > 65535)
        return error(line_, "rows per position must be 1-65535, not '" + tokens[i] + "'");
      positions_.push_back(static_cast<uint16_t>(value));
    }
    if (positions_.empty() || positions_.size() > 99) error(line_, "'positions' needs the rows of 1-99 positions");
  } else if (key == "patterns") {
    if (tokens.size() != 2 || !parseInt(tokens[1], value) || value < 1 || value > kMaxPatterns)
      return error(line_, "'patterns' needs the pattern count (1-256)");
    patternCount_ = value;
    patternsLine_ = line_;
  } else if (key == "channel") {
    // Channels are numbered from 0 in the order they appear. A wrong number is reported, but the
    // block still opens so that its lines are checked and not taken for unknown statements.
    if (tokens.size() != 2 || !parseInt(tokens[1], value) || value != static_cast<long>(channels_.size()))
      error(line_, "expected 'channel " + std::to_string(channels_.size()) + "'");
    channels_.emplace_back();
    channels_.back().line = line_;
    block_ = kChannel;
    blockLine_ = line_;
    section_ = -1;
  } else if (key == "pattern") {
    // The block opens before its heading is checked. After a bad heading the rows are then read as
    // rows and do not each cause an error at top level.
    block_ = kPattern;
    blockLine_ = line_;
    pattern_ = -1;
    if (patternCount_ < 0) return error(line_, "'patterns' must come before the patterns");
    // The limit is 255 because order entries are bytes; the stated pattern count is checked
    // separately below.
    if (tokens.size() != 2 || !parseInt(tokens[1], value) || value < 1 || value > kMaxPatterns - 1)
      return error(line_, "pattern numbers are 1-" + std::to_string(std::max(1L, patternCount_ - 1)) +
                              " (pattern 0 stays empty)");
    // 'patterns N' counts the empty pattern 0 too, so it leaves room for patterns 1 to N-1.
    if (value >= patternCount_)
      return error(line_, "pattern " + tokens[1] + " needs 'patterns " + std::to_string(value + 1) +
                              "' or more: line " + std::to_string(patternsLine_) + " says 'patterns " +
                              std::to_string(patternCount_) + "', which counts the empty pattern 0 and allows " +
                              (patternCount_ > 1 ? "patterns 1-" + std::to_string(patternCount_ - 1) : "none"));
    if (patterns_.count(static_cast<int>(value))) return error(line_, "pattern " + tokens[1] + " defined twice");
    pattern_ = static_cast<int>(value);
    // Creates the entry at once, so that a pattern without rows still counts as defined when its
    // number comes up again.
    patterns_[pattern_];
  } else {
    error(line_, "unknown statement '" + key + "'");
  }
}

void SongParser::channelLine(const std::vector<std::string>& tokens) {
  const std::string& key = tokens[0];
  Channel& channel = channels_.back();
  if (key == "order") {
    // The entries are checked against both values, so these must be known by now.
    if (positions_.empty() || patternCount_ < 0)
      return error(line_, "'positions' and 'patterns' must come before the order lists");
    // Lines count from 1, so 0 means that no order list has been seen.
    if (channel.orderLine) return error(line_, "'order' given twice");
    channel.order.clear();
    channel.orderLine = line_;
    for (size_t i = 1; i < tokens.size(); ++i) {
      long value = 0;
      if (!parseInt(tokens[i], value) || value < 0 || value >= patternCount_)
        return error(line_, "order entry '" + tokens[i] + "' names a missing pattern (patterns 0-" +
                                std::to_string(patternCount_ - 1) + ")");
      channel.order.push_back(static_cast<int>(value));
    }
    // Playback looks up one entry per position, so the two lengths have to agree.
    if (channel.order.size() != positions_.size())
      error(line_, "the order list has " + std::to_string(channel.order.size()) + " entries for " +
                       std::to_string(positions_.size()) + " positions");
  } else if (key == "voice" || key == "instrument" || key == "modulation") {
    if (tokens.size() != 1) return error(line_, "'" + key + "' stands alone on its line");
    // The number is the index into the channel's sections. It holds until the next heading, and a
    // section named again goes on with the records it has.
    section_ = key == "voice" ? 0 : key == "instrument" ? 1 : 2;
  } else if (key == "settings") {
    settings(tokens);
  } else {
    nodeRecord(tokens);
  }
}

// Reads "SLOT TYPE name=value ..." or "SLOT params name=value ...". The second form adds values
// for a node that an earlier line put in the slot.
void SongParser::nodeRecord(const std::vector<std::string>& tokens) {
  long index = 0;
  if (!parseInt(tokens[0], index)) return error(line_, "unknown statement '" + tokens[0] + "'");
  if (section_ < 0) return error(line_, "a node needs a section first: 'voice', 'instrument' or 'modulation'");
  int slots = songSectionSlots(section_);
  if (index < 0 || index >= slots)
    return error(line_, "slot " + tokens[0] + " outside the " + songSectionName(section_) + " section (0-" +
                            std::to_string(slots - 1) + ")");
  if (tokens.size() < 2) return error(line_, "slot " + tokens[0] + " needs a node type");
  std::vector<NodeRecord>& records = channels_.back().sections[section_];
  NodeRecord record;
  record.index = static_cast<int>(index);
  record.line = line_;
  const NodeRecord* existing = nullptr;
  // Looks for the node itself and ignores 'params' records, so a slot may have several of those
  // but only one node.
  for (const NodeRecord& r : records)
    if (r.index == record.index && r.code != kSettingsType) existing = &r;
  if (tokens[1] == "params") {
    if (!existing) return error(line_, "slot " + tokens[0] + " is empty");
    record.code = kSettingsType;
    record.type = existing->type;
  } else {
    record.type = findSongNodeType(section_, record.index, tokens[1]);
    if (!record.type) {
      // Only types that fit this slot are offered, so a suggested name is one the slot accepts.
      std::vector<std::string> names;
      for (const SongNodeType& type : synthNodeSpecs())
        if (findSongNodeType(section_, record.index, type.name)) names.push_back(type.name);
      return error(line_, "unknown node type '" + tokens[1] + "' for slot " + tokens[0] + " of the " +
                              songSectionName(section_) + " section" + didYouMean(tokens[1], names));
    }
    if (existing) return error(line_, "slot " + tokens[0] + " already holds a node");
    record.code = record.type->code;
  }
  // A node whose line has an error still holds its slot, so that the nodes reading it
  // report nothing more.
  for (size_t i = 2; i < tokens.size(); ++i)
    if (!recordToken(record, section_, tokens[i])) break;
  records.push_back(record);
}

void SongParser::settings(const std::vector<std::string>& tokens) {
  std::vector<NodeRecord>& records = channels_.back().sections[3];
  // The note check reads the first record only, so there must not be a second.
  if (!records.empty()) return error(line_, "'settings' given twice");
  NodeRecord record;
  record.code = kSettingsType;
  record.type = &songSettingsType();
  record.line = line_;
  for (size_t i = 1; i < tokens.size(); ++i) {
    // recordToken would read in0=1 as a connection and route= as a route, and settings have
    // neither.
    if (tokens[i].rfind("in", 0) == 0 || tokens[i].rfind("route=", 0) == 0)
      return error(line_, "settings take parameters only");
    // After an error the record is not kept, so a later 'settings' line is read afresh.
    if (!recordToken(record, 3, tokens[i])) return;
  }
  records.push_back(record);
}

// Tries a token as a connection, then as a route and last as a parameter. On false the error has
// been reported already and the caller stops reading the line.
bool SongParser::recordToken(NodeRecord& record, int section, const std::string& token) {
  size_t equals = token.find('=');
  if (equals == std::string::npos || equals == 0) {
    error(line_, "expected name=value, not '" + token + "'");
    return false;
  }
  std::string key = token.substr(0, equals);
  std::string value = token.substr(equals + 1);
  long number = 0;
  // Digits above 3 match here too, so in5=2 gets the message about connections and not one about
  // an unknown parameter.
  if (key.size() == 3 && key.rfind("in", 0) == 0 && key[2] >= '0' && key[2] <= '9') {
    std::vector<std::string> parts = splitOn(value, '.');
    long source = 0, output = 0;
    if (key[2] > '3' || parts.empty() || parts.size() > 2 || !parseInt(parts[0], source) ||
        (parts.size() == 2 && (!parseInt(parts[1], output) || output < 0 || output > 3))) {
      error(line_, "a connection is inN=SLOT or inN=SLOT.OUTPUT with N and OUTPUT 0-3, not '" + token + "'");
      return false;
    }
    // An input takes one source, so the same input may not appear twice on a line.
    for (const Connection& c : record.connections) {
      if (c.inputSlot != key[2] - '0') continue;
      error(line_, "'" + key + "' given twice");
      return false;
    }
    // in1=3.2 connects input 1 to output 2 of slot 3. Without the dot the output is 0.
    record.connections.push_back({key[2] - '0', static_cast<int>(source), static_cast<int>(output), line_});
    return true;
  }
  if (key == "route") {
    size_t colon = value.find(':');
    // route=1.2.3:0.5 means section 1, node 2, slot 3 and amount 0.5. Without a colon the whole
    // value is split here, and the test below rejects it.
    std::vector<std::string> target = splitOn(value.substr(0, colon), '.');
    long s = 0, n = 0, m = 0;
    float amount = 0.0f;
    if (section != 2) {
      error(line_, "only modulation nodes have routes");
      return false;
    }
    if (colon == std::string::npos || target.size() != 3 || !parseInt(target[0], s) || !parseInt(target[1], n) ||
        !parseInt(target[2], m) || !parseFloat(value.substr(colon + 1), amount) || s < 0 || s > 1 || n < 0 ||
        n > 999 || m < 1 || m > 999) {
      error(line_, "a route is route=SECTION.NODE.SLOT:AMOUNT into section 0 or 1, not '" + token + "'");
      return false;
    }
    record.routes.push_back({modulationTargetId(s, n, m), amount});
    return true;
  }
  // Changes the name into the number that is packed. A result outside 1-99 counts as an unknown
  // name.
  number = songParameterNumber(record.type, key);
  if (number < 1 || number > kMaxParameterNumber) {
    std::string hint;
    if (record.type) {
      std::vector<std::string> names;
      for (const ParameterSpec& p : record.type->params) names.push_back(p.name);
      hint = " of " + record.type->name + nameHint(key, names, record.type->name);
    }
    error(line_, "unknown parameter '" + key + "'" + hint);
    return false;
  }
  float parsed = 0.0f;
  if (!parseFloat(value, parsed)) {
    error(line_, "parameter '" + key + "' needs a number, not '" + value + "'");
    return false;
  }
  if (record.params.count(static_cast<int>(number))) {
    error(line_, "parameter '" + key + "' given twice");
    return false;
  }
  // A number without a spec is accepted with any finite value.
  const ParameterSpec* spec = songParameterSpec(record.type, static_cast<int>(number));
  if (spec && !inRange(*spec, parsed)) {
    error(line_, "parameter '" + key + "' of " + record.type->name + " must be " + rangeText(*spec));
    return false;
  }
  record.params[static_cast<int>(number)] = parsed;
  return true;
}

// Runs when the block ends, because a connection can be judged only once all records of its
// section are known.
void SongParser::checkChannel(const Channel& channel) {
  // Subtracting pointers gives the channel's number, so the argument must be an element of
  // channels_ and not a copy.
  const std::string name = "channel " + std::to_string(&channel - channels_.data());
  if (channel.order.empty()) error(channel.line, name + " has no order list");
  // The voices reach the instrument only through its VoiceMix; without one they never
  // sound and the instrument never goes idle.
  const std::vector<NodeRecord>& instrument = channel.sections[1];
  bool voiceMix = std::any_of(instrument.begin(), instrument.end(),
                              [](const NodeRecord& r) { return r.index == 0 && r.code == 4; });
  // A channel with neither voices nor instrument nodes needs no VoiceMix.
  if (!voiceMix && (!channel.sections[0].empty() || !instrument.empty()))
    error(line_, name + " needs VoiceMix in slot 0 of its instrument section");
  for (int section = 0; section < kSongSectionCount; ++section) {
    const std::vector<NodeRecord>& records = channel.sections[section];
    // The record count of a section is packed into one byte.
    if (records.size() > 255) error(channel.line, "too many records in one section");
    for (const NodeRecord& record : records) {
      for (const Connection& c : record.connections) {
        // Slot 3 may read slots 0-2. As sources are always lower, connections cannot form a loop.
        if (c.source >= record.index) {
          error(c.line, "slot " + std::to_string(record.index) + " reads slot " + std::to_string(c.source) +
                            ": inputs come from lower slots");
          continue;
        }
        bool found = std::any_of(records.begin(), records.end(), [&](const NodeRecord& r) {
          return r.index == c.source && r.code != kSettingsType;
        });
        if (!found)
          error(c.line, "slot " + std::to_string(record.index) + " reads empty slot " + std::to_string(c.source));
      }
      // These counts are packed as single bytes too.
      if (record.connections.size() > 255 || record.routes.size() > 255)
        error(record.line, "too many connections or routes on one node");
    }
  }
}

void SongParser::patternLine(const std::vector<std::string>& tokens) {
  long row = 0;
  // Rows are stored as byte differences, so 255 is the highest. They need not rise from line to
  // line, as packing sorts them.
  if (!parseInt(tokens[0], row) || row < 0 || row > 255)
    return error(line_, "row '" + tokens[0] + "' outside 0-255");
  for (size_t i = 1; i < tokens.size(); ++i) {
    // A placeholder for a column without an event.
    if (tokens[i] == "---") continue;
    Event e{static_cast<int>(row), {}, line_};
    // The first bad event ends the line; those before it are already kept.
    if (!event(tokens[i], e)) return;
    if (pattern_ > 0) patterns_[pattern_].push_back(e);
  }
}

// Turns one token into the words of an event: a set: change into two, a raw word or a note into
// one. On false the error is reported and the words are not set.
bool SongParser::event(const std::string& token, Event& e) {
  if (token.rfind("set:", 0) == 0) {
    size_t equals = token.find('=');
    float value = 0.0f;
    long s = 0, n = 0, p = 0, id = 0;
    // The 4 skips "set:". In set:1.2.3=0.5 the equals sign is at index 9, so five characters are
    // taken: "1.2.3".
    std::vector<std::string> parts = splitOn(token.substr(4, equals == std::string::npos ? 0 : equals - 4), '.');
    bool ok = equals != std::string::npos && parseFloat(token.substr(equals + 1), value);
    if (ok && parts.size() == 3) {
      ok = parseInt(parts[0], s) && parseInt(parts[1], n) && parseInt(parts[2], p) && s >= 0 && s <= 3 && n >= 0 &&
           n <= 999 && p >= 1 && p <= kMaxParameterNumber;
      if (ok) id = parameterId(s, n, p);
    } else if (ok && parts.size() == 1) {
      // The short form set:ID=VALUE gives the packed id directly, which must leave bit 31 free.
      ok = parseInt(parts[0], id) && id >= 0 && id <= 0x7FFFFFFF;
    } else {
      ok = false;
    }
    if (!ok) {
      error(line_, "a parameter change is set:SECTION.NODE.PARAMETER=VALUE, not '" + token + "'");
      return false;
    }
    // Bit 31 tells readers that the next word is a value and not an event.
    e.words = {0x80000000u | static_cast<uint32_t>(id), floatBits(value)};
    return true;
  }
  if (token.rfind("word:", 0) == 0) {
    long word = 0;
    // Keeps bit 31 clear. A raw word with that bit set would be read as a parameter change and
    // would swallow the word after it.
    if (!parseInt(token.substr(5), word, 16) || word < 0 || word > 0x7FFFFFFF) {
      error(line_, "a raw event word is word:0x0-0x7FFFFFFF, not '" + token + "'");
      return false;
    }
    e.words = {static_cast<uint32_t>(word)};
    return true;
  }
  size_t colon = token.find(':');
  int note = parseSongNote(token.substr(0, colon));
  const std::string meant = colon == std::string::npos || note >= 0 ? "" : meantSongNote(token.substr(0, colon));
  if (!meant.empty()) {
    error(line_, "note '" + token.substr(0, colon) + "' is written '" + meant +
                     "' (a letter A-G, then '-' or '#', then the octave 0-9: C-4 is note 60, C#4 61)");
    return false;
  }
  if (colon == std::string::npos || note < 0) {
    error(line_, "unknown event '" + token + "' (NOTE:VELOCITY, NOTE:off, set:..., word:...)");
    return false;
  }
  // Octave 9 runs past the range: counting from C-4 as 60, G-9 is 127 and G#9 would be 128.
  if (note > 127) {
    error(line_, "note " + std::to_string(note) + " outside 0-127");
    return false;
  }
  std::string rest = token.substr(colon + 1);
  if (rest == "off") {
    // The shift binds before the or, so C-4:off becomes 0x803C00.
    e.words = {0x800000u | static_cast<uint32_t>(note) << 8};
    return true;
  }
  long velocity = 0;
  // Asked only when the text is not a number, so that a near miss of "off" gets its own message
  // and not the one about velocity.
  if (!parseInt(rest, velocity) && !closestName(rest, {"off"}).empty()) {
    error(line_, "note-off '" + token + "' is written '" + token.substr(0, colon) + ":off'");
    return false;
  }
  if (!parseInt(rest, velocity) || velocity < 0 || velocity > 127) {
    error(line_, "velocity '" + rest + "' outside 0-127");
    return false;
  }
  // C-4:100 becomes 0x903C64.
  e.words = {0x900000u | static_cast<uint32_t>(note) << 8 | static_cast<uint32_t>(velocity)};
  return true;
}

// Flattens the channels and patterns in a fixed order that readers must walk in the same way,
// since no offsets are stored. Needs a song that passed the checks: the casts to bytes rely on the
// limits enforced there.
void SongParser::pack(CompiledSong& song) {
  song = CompiledSong();
  song.tempo = static_cast<int32_t>(tempo_);
  song.channelCount = static_cast<int32_t>(channels_.size());
  song.positionCount = static_cast<int32_t>(positions_.size());
  song.patternCount = static_cast<int32_t>(patternCount_);
  song.masterGain = masterGain_;
  song.rowsPerPosition = positions_;
  for (const Channel& channel : channels_) {
    for (int section = 0; section < kSongSectionCount; ++section) {
      song.sectionCounts.push_back(static_cast<uint8_t>(channel.sections[section].size()));
      for (const NodeRecord& record : channel.sections[section]) {
        // The count is the highest number given, not how many were given. Parameters 1 and 4 give
        // a count of 4, and the gaps at 2 and 3 are filled with 0.
        int paramCount = record.params.empty() ? 0 : record.params.rbegin()->first;
        song.nodeRecords.push_back(static_cast<uint8_t>(record.index));
        song.nodeRecords.push_back(static_cast<uint8_t>(record.code));
        song.nodeRecords.push_back(static_cast<uint8_t>(paramCount));
        song.nodeRecords.push_back(static_cast<uint8_t>(record.connections.size()));
        // Only modulation records have this fifth byte, so a reader has to know the section to
        // step over a record.
        if (section == 2) song.nodeRecords.push_back(static_cast<uint8_t>(record.routes.size()));
        for (const Connection& c : record.connections) {
          song.connectionRecords.push_back(static_cast<uint8_t>(c.inputSlot));
          song.connectionRecords.push_back(static_cast<uint8_t>(c.source));
          song.connectionRecords.push_back(static_cast<uint8_t>(c.sourceOutput));
        }
        for (int m = 1; m <= paramCount; ++m) {
          auto it = record.params.find(m);
          song.parameterValues.push_back(it == record.params.end() ? 0.0f : it->second);
        }
        song.modulationRoutes.insert(song.modulationRoutes.end(), record.routes.begin(), record.routes.end());
      }
    }
  }
  // Runs over the stated count, so pattern 0 and undefined patterns get a length of 0 and keep the
  // later ones at their index.
  for (int p = 0; p < song.patternCount; ++p) {
    std::vector<Event> events = patterns_.count(p) ? patterns_[p] : std::vector<Event>();
    // Without the sort a difference between rows could be negative, and events would be dispatched
    // out of order.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.row < b.row; });
    int length = 0;
    uint8_t previous = 0;
    for (const Event& e : events) {
      for (size_t w = 0; w < e.words.size(); ++w) {
        song.eventWords.push_back(e.words[w]);
        // Rows 0, 4, 4 and 16 are stored as 0, 4, 0 and 12. The value word of a change gets 0, so
        // that both arrays stay the same length and the running sum is unchanged.
        song.eventRows.push_back(w == 0 ? static_cast<uint8_t>(e.row - previous) : 0);
      }
      previous = static_cast<uint8_t>(e.row);
      length += static_cast<int>(e.words.size());
    }
    song.patternLengths.push_back(length);
  }
  // One channel's entries follow another's, so channel c at position p is found at c *
  // positionCount + p.
  for (const Channel& channel : channels_)
    for (int entry : channel.order) song.orderData.push_back(static_cast<uint8_t>(entry));
}

}  // namespace

// Works in double because the result may not fit an int: 99 positions of 65535 rows already make
// 6487965 rows before the samples are multiplied in. The tail is part of the length.
double songFrameCount(int tempo, const std::vector<uint16_t>& rowsPerPosition) {
  double rows = 0;
  for (uint16_t r : rowsPerPosition) rows += r;
  return rows * static_cast<double>(songSamplesPerRow(tempo)) + kSongTailFrames;
}

// Copies no array: the result points into this song's vectors, so the song must outlive it and its
// vectors must not change while it is in use.
PackedSong CompiledSong::packed() const {
  PackedSong p{};
  p.tempo = tempo;
  p.channelCount = channelCount;
  p.sectionCount = sectionCount;
  p.positionCount = positionCount;
  p.patternCount = patternCount;
  p.masterGain = masterGain;
  p.sectionCounts = sectionCounts.data();
  p.nodeRecords = nodeRecords.data();
  p.nodeRecordsSize = static_cast<int>(nodeRecords.size());
  p.connectionRecords = connectionRecords.data();
  p.connectionRecordsSize = static_cast<int>(connectionRecords.size());
  p.parameterValues = parameterValues.data();
  p.parameterValueCount = static_cast<int>(parameterValues.size());
  p.modulationRoutes = modulationRoutes.data();
  p.modulationRouteCount = static_cast<int>(modulationRoutes.size());
  p.rowsPerPosition = rowsPerPosition.data();
  p.patternLengths = patternLengths.data();
  p.eventWords = eventWords.data();
  p.eventRows = eventRows.data();
  p.eventWordCount = static_cast<int>(eventWords.size());
  p.orderData = orderData.data();
  return p;
}

// Errors from an earlier call are cleared first. On false they say why and the song is unchanged;
// on true the song may still carry warnings.
bool compileSong(const std::string& text, const std::string& fileName, CompiledSong& song,
                 std::vector<std::string>& errors) {
  errors.clear();
  SongParser parser(fileName, errors);
  return parser.parse(text, song);
}

// Returns 0 on success and 1 on failure, with messages on stderr.
int compileSongFile(const std::string& input, const std::string& output) {
  std::string text;
  if (!readTextFile(input, &text)) {
    std::fprintf(stderr, "%s:1: cannot read the song\n", input.c_str());
    return 1;
  }
  CompiledSong song;
  std::vector<std::string> errors;
  if (!compileSong(text, input, song, errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  for (const std::string& w : song.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  // Opened only after the song has compiled, since opening empties the file: a song with errors
  // leaves an earlier result in place.
  std::ofstream out(output, std::ios::binary);
  out << songToCpp(song.packed());
  // Closing writes out what is still buffered, so the test after it catches a failed open, write
  // or flush alike.
  out.close();
  if (!out) {
    std::fprintf(stderr, "sillow-contentc: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
