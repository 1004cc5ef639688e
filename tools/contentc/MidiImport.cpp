/*
 * Turns the tracks of a MIDI file into the row-based event patterns of a song. importMidiSong
 * drives it: it settles the grid and the tempo, lets readTrack sort each track's messages into one
 * ChannelImport per song channel, thins and clamps these lists, fits order positions around them,
 * then cuts them into shared patterns. A Losses record travels through the reading steps and
 * becomes report lines before positions and patterns are made. Losses are only reported; whatever
 * makes the import impossible returns false with a reason.
 */
#include "contentc/MidiImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "base/ParameterSpec.h"
#include "contentc/MidiExport.h"
#include "contentc/SongNames.h"

namespace {

constexpr int kVoices = 32;           // voices of an instrument
constexpr int kPositionRows = 256;    // rows of a new order position; event rows are bytes
constexpr int kMaxPositions = 99;
constexpr int kMaxPatterns = 256;     // order entries are bytes; pattern 0 stays empty
constexpr int kDefaultTempo = 120;    // a file without a tempo event plays at 120 BPM

// A parameter's float travels as its raw bits, because a pattern stores nothing but 32-bit words;
// clampToTemplate copies them back the same way.
uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Ticks to rows (four a quarter note), to the nearest row, and back.
struct Grid {
  // Must be above zero, as each conversion divides by it.
  int64_t ticksPerQuarter;
  int barRows = 16, beatRows = 4;  // from the file's first time signature

  // This is 4 * tick / ticksPerQuarter plus a half, in whole numbers. At 96 ticks a quarter, tick
  // 11 gives 184 / 192 = row 0 and tick 12 gives 192 / 192 = row 1, so a tie goes to the later
  // row.
  int64_t row(int64_t tick) const { return (8 * tick + ticksPerQuarter) / (2 * ticksPerQuarter); }
  // How far a tick lies from its row, in ticks (0 on the grid).
  int64_t offset(int64_t tick) const { return std::llabs(4 * tick - row(tick) * ticksPerQuarter) / 4; }
  // Rows count from 0, bars and beats from 1: with 16 rows a bar and 4 a beat, row 22 is bar 2
  // beat 2.
  std::string where(int64_t row) const {
    return "bar " + std::to_string(row / barRows + 1) + " beat " + std::to_string(row % barRows / beatRows + 1);
  }
};

// One event of a song channel on its way into a pattern.
struct Item {
  int64_t row;
  int64_t order;  // file order; a lengthened note-off goes first in its row
  int64_t tick;
  // A note-on is 0x900000 with the note in bits 8-15 and the velocity below; a note-off is
  // 0x800000 with the note. Bit 31 marks a parameter, the rest being its id, and only then does
  // value count.
  uint32_t word, value;
  bool exact;  // a parameter value from this program's exact-value event
  bool parameter() const { return (word & 0x80000000u) != 0; }
};

// What one song channel gathers from its track, and what it could not keep.
struct ChannelImport {
  // While a track is read this list may only grow or have entries replaced in place, since held
  // and readTrack's lastChange keep indices into it.
  std::vector<Item> items;
  std::map<int, std::deque<size_t>> held;  // note -> its note-ons still held, oldest first
  int heldCount = 0, mostHeld = 0;
  int64_t mostHeldRow = 0;
  int sameNoteOverlaps = 0;
};

// Counts of what the import moved, merged or dropped. readTrack, rowEvents and clampToTemplate add
// to it, and reportLosses words it once they are done.
struct Losses {
  int offGridNotes = 0, offGridControllers = 0;
  int64_t farthest = 0;  // ticks
  std::string farthestWhere;
  int lengthened = 0, releaseVelocities = 0, thinned = 0, exact = 0, fromControllers = 0;
  std::map<std::string, int> leftOut;           // kind of message (singular) -> count
  std::map<std::pair<int, int>, int> unmapped;  // (track, MIDI channel) -> channel messages
  std::map<std::pair<int, int>, std::pair<std::string, int>> clamped;  // (channel, parameter) -> range, count
};

// Takes the first name event that has text; number counts from 1, as tracks do in the map.
std::string trackName(const MidiTrack& track, int number) {
  for (const MidiEvent& e : track.events)
    if (e.kind == MidiEvent::Meta && e.status == kMidiTrackName && !e.data.empty())
      return "track " + std::to_string(number) + " (" + std::string(e.data.begin(), e.data.end()) + ")";
  return "track " + std::to_string(number);
}

// The two forms may be whole phrases, so that a verb can agree with the count.
std::string plural(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The file's one tempo, whole; false with the reason when it changes.
bool readTempo(const MidiFile& file, const Grid& grid, int* bpm, std::vector<std::string>* report, std::string* error) {
  // Tempo events are gathered from all tracks, not just the first, so one placed elsewhere still
  // counts.
  std::vector<std::pair<int64_t, uint32_t>> tempi;  // tick, microseconds a quarter note
  for (const MidiTrack& track : file.tracks)
    for (const MidiEvent& e : track.events)
      if (e.kind == MidiEvent::Meta && e.status == kMidiTempo && e.data.size() == 3)
        tempi.push_back({e.tick, uint32_t{e.data[0]} << 16 | uint32_t{e.data[1]} << 8 | e.data[2]});
  // Sorted by tick, the front is the earliest tempo of the file; the stable sort lets file order
  // decide between events at one tick.
  std::stable_sort(tempi.begin(), tempi.end(), [](auto& a, auto& b) { return a.first < b.first; });
  if (tempi.empty()) {
    *bpm = kDefaultTempo;
    report->push_back("the file sets no tempo: the song plays at " + std::to_string(kDefaultTempo) +
                      " BPM, the MIDI default");
    return true;
  }
  // Repeating the same tempo is harmless. The comparison is in microseconds, so even a change too
  // small to alter the rounded BPM is refused.
  for (auto [tick, microseconds] : tempi) {
    if (microseconds != tempi.front().second) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "the tempo changes at %s (%.2f to %.2f BPM); a song has one tempo: remove the change, "
                    "or import the parts before and after it as songs of their own",
                    grid.where(grid.row(tick)).c_str(), 60e6 / tempi.front().second, 60e6 / microseconds);
      *error = text;
      return false;
    }
  }
  // Zero microseconds would divide by zero; 1e9 stands in and fails the range check below.
  double exact = tempi.front().second > 0 ? 60e6 / tempi.front().second : 1e9;
  // For example 461538 microseconds is 130.0001 BPM and becomes 130. Going back, 60e6 / 130 rounds
  // to 461538 again, so no rounding is reported.
  long whole = std::lround(exact);
  if (whole < 1 || whole > 1000) {
    *error = "the tempo " + std::to_string(exact) + " BPM is outside the 1-1000 BPM a song can play";
    return false;
  }
  *bpm = static_cast<int>(whole);
  // A sequencer writes a whole tempo as the nearest microsecond; anything else is rounded.
  if (std::lround(60e6 / whole) != tempi.front().second) {
    char text[200];
    std::snprintf(text, sizeof text, "the tempo %.3f BPM is rounded to %ld BPM, a song's tempo being a whole number",
                  exact, whole);
    report->push_back(text);
  }
  return true;
}

// Takes the first usable signature of the first track and ignores later ones. It affects only how
// places are worded in messages, never which row an event gets. The file must have at least one
// track.
void readTimeSignature(const MidiFile& file, Grid* grid) {
  for (const MidiEvent& e : file.tracks.front().events) {
    // The second byte is the denominator as a power of two: 6/8 comes as 6 and 3, giving 16 >> 3 =
    // 2 rows a beat and 12 a bar. Powers above 4 are passed over, since the shift would give 0 and
    // Grid::where divides by it.
    if (e.kind == MidiEvent::Meta && e.status == kMidiTimeSignature && e.data.size() >= 2 && e.data[1] <= 4 &&
        e.data[0] > 0) {
      grid->beatRows = 16 >> e.data[1];
      grid->barRows = std::max(1, e.data[0] * grid->beatRows);
      return;
    }
  }
}

// Counts an event that lies off the grid, whether a note's start or end or a controller change;
// the flag note picks the counter.
void noteOffGrid(int64_t tick, const Grid& grid, const std::string& track, bool note, Losses* lost) {
  int64_t offset = grid.offset(tick);
  // The offset is in whole ticks, so less than one tick counts as on the grid. At 10 ticks a
  // quarter, row 1 falls on tick 2.5 and tick 3 still has offset 0.
  if (offset == 0) return;
  ++(note ? lost->offGridNotes : lost->offGridControllers);
  // Only a greater distance replaces the place, so the report names the first of several equally
  // far events.
  if (offset > lost->farthest) {
    lost->farthest = offset;
    lost->farthestWhere = track + " at " + grid.where(grid.row(tick));
  }
}

// Notes and control changes never get here, as readTrack handles them first. The names are
// singular because reportLosses adds the "s".
const char* messageName(int type) {
  switch (type) {
    case 0xA0: return "key pressure";
    case 0xC0: return "program change";
    case 0xD0: return "channel pressure";
    case 0xE0: return "pitch bend";
    default: return "other message";
  }
}

// Reads the events of one track that the map takes into their song channels.
void readTrack(const MidiTrack& track, int number, const MidiMap& map, const Grid& grid,
               std::vector<ChannelImport>* channels, Losses* lost) {
  const std::string name = trackName(track, number);
  // Collected in a pass of its own, so an exact value is found whether it stands before or after
  // its controller change in the file.
  std::map<std::tuple<int64_t, int, int>, float> exactValues;  // (tick, MIDI channel, parameter) -> value
  for (const MidiEvent& e : track.events) {
    int midiChannel, id;
    float value;
    if (readExactValueEvent(e, &midiChannel, &id, &value)) exactValues[{e.tick, midiChannel, id}] = value;
  }
  // A parameter's running controller value, starting from 0; a fine controller needs it to join a
  // new half to the one it already has.
  std::map<std::pair<int, int>, int> steps;           // (song channel, parameter) -> controller value
  std::map<std::pair<int, int>, size_t> lastChange;   // (song channel, parameter) -> its latest item
  for (const MidiEvent& e : track.events) {
    // System-exclusive messages are counted as lost, while meta events fall through the next check
    // without a count.
    if (e.kind == MidiEvent::SysEx) ++lost->leftOut["system-exclusive message"];
    if (e.kind != MidiEvent::Channel) continue;
    const MidiMapChannel* source = map.sourceOf(number, e.channel());
    // Every channel message of an unmapped source counts here, whatever its type, and goes no
    // further.
    if (source == nullptr) {
      ++lost->unmapped[{number, e.channel()}];
      continue;
    }
    // The index is in range because importMidiSong sizes the vector by the highest song channel in
    // the map, or by a template with at least as many.
    ChannelImport& to = (*channels)[static_cast<size_t>(source->songChannel)];
    // The order is the index the next item will get, which makes it rise with file order.
    const int64_t row = grid.row(e.tick), order = static_cast<int64_t>(to.items.size());
    if (e.isNoteOn()) {
      noteOffGrid(e.tick, grid, name, true, lost);
      std::deque<size_t>& same = to.held[e.data1];
      if (!same.empty()) ++to.sameNoteOverlaps;
      same.push_back(to.items.size());
      // Note 60 at velocity 100 becomes 0x903C64.
      to.items.push_back({row, order, e.tick, 0x900000u | uint32_t{e.data1} << 8 | e.data2, 0, false});
      // The peak counts keys held down, across all notes of the channel, and keeps the row where
      // it was first reached.
      if (++to.heldCount > to.mostHeld) {
        to.mostHeld = to.heldCount;
        to.mostHeldRow = row;
      }
    } else if (e.isNoteOff()) {
      noteOffGrid(e.tick, grid, name, true, lost);
      // Release velocities 0 and 64 carry no intent, 64 being the MIDI default, so dropping them
      // is not reported. A note-on with velocity 0 has no release velocity to lose.
      if (e.type() == 0x80 && e.data2 != 0 && e.data2 != 64) ++lost->releaseVelocities;
      Item off{row, order, e.tick, 0x800000u | uint32_t{e.data1} << 8, 0, false};
      std::deque<size_t>& same = to.held[e.data1];
      // The note-off is matched to the oldest held note-on of its key. With none held it is still
      // stored, only without the length check.
      if (!same.empty()) {
        const Item& on = to.items[same.front()];
        // At 96 ticks a quarter, a note from tick 0 to 10 has both ends in row 0, so its end moves
        // to row 1. The tick test leaves alone a pair that falls on one tick.
        if (on.row == row && on.tick < e.tick) {
          // A note that the grid would shrink to nothing lasts one row; it ends first in that row.
          off.row = row + 1;
          // Subtracting 2^40 puts it ahead of all ordinary items of that row, so a new start of
          // the same note there is not cut off by this end. Lengthened note-offs keep their order
          // among themselves.
          off.order = order - (int64_t{1} << 40);
          ++lost->lengthened;
        }
        same.pop_front();
        --to.heldCount;
      }
      to.items.push_back(off);
    } else if (e.type() == 0xB0) {
      // A fine controller is found by either of its two numbers, so both halves lead to the same
      // entry.
      const MidiMapController* controller = map.controllerOf(e.data1);
      if (controller == nullptr) {
        ++lost->leftOut["controller " + std::to_string(e.data1) + " change"];
        continue;
      }
      noteOffGrid(e.tick, grid, name, false, lost);
      int& step = steps[{source->songChannel, controller->parameterId}];
      if (!controller->fine) {
        step = e.data1 == controller->controller ? e.data2 : step;
      } else if (e.data1 == controller->controller) {
        // Controller 1 at 64 gives 8192; a following controller 33 at 5 then makes it 8197.
        step = e.data2 << 7;  // a new high half clears the low half
      } else {
        step = (step & ~0x7F) | e.data2;
      }
      // The exact value of this program's export stands while the controller keeps its value.
      float value = controller->value(step);
      auto exact = exactValues.find({e.tick, e.channel(), controller->parameterId});
      // The exact value counts only if it falls on the step just reached. If the controller was
      // changed in a sequencer, the steps differ and the controller wins. For a fine controller
      // the match may come only with the low half.
      bool fromFile = exact != exactValues.end() && controller->step(exact->second) == step;
      if (fromFile) value = exact->second;
      Item change{row, order, e.tick, 0x80000000u | static_cast<uint32_t>(controller->parameterId), floatBits(value),
                  fromFile};
      // The halves of a fine controller, or a second value at one tick, make one change.
      auto last = lastChange.find({source->songChannel, controller->parameterId});
      // The replacement keeps the earlier item's place in the order, so order and index stay equal
      // and notes around it do not shift.
      if (last != lastChange.end() && to.items[last->second].tick == e.tick) {
        change.order = to.items[last->second].order;
        to.items[last->second] = change;
      } else {
        // The index has to be taken before the push, while the size still equals it.
        lastChange[{source->songChannel, controller->parameterId}] = to.items.size();
        to.items.push_back(change);
      }
    } else {
      ++lost->leftOut[messageName(e.type())];
    }
  }
}

}  // namespace

namespace {

// Sorts a channel's events into rows and keeps, of several changes of one parameter in one
// row, the last: the sequencer plays a row's events within one block, where only it is heard.
std::vector<Item> rowEvents(std::vector<Item> items, Losses* lost) {
  // Ticks need no comparing: order already follows the file, and a lengthened note-off is meant to
  // come out of tick order.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.row != b.row ? a.row < b.row : a.order < b.order; });
  std::set<std::pair<int64_t, uint32_t>> later;
  std::vector<Item> kept;
  // Going backwards, the first change met for a row and parameter is the last one heard; insert
  // fails for each earlier one and it is dropped. Notes are never thinned.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->parameter() && !later.insert({it->row, it->word}).second) {
      ++lost->thinned;
      continue;
    }
    if (it->parameter()) ++(it->exact ? lost->exact : lost->fromControllers);
    kept.push_back(*it);
  }
  // Items were collected from last to first, and the pattern loop needs ascending rows.
  std::reverse(kept.begin(), kept.end());
  return kept;
}

// The node type in a slot of a channel's instrument, as the song compiler reads it: the last
// record there that creates a node; the settings for section 3.
const SongNodeType* templateNodeType(const PackedSong& song, int channel, int section, int slot) {
  // Settings belong to no node record, so they are answered without a search; they have slot 0
  // only.
  if (section == 3) return slot == 0 ? &songSettingsType() : nullptr;
  // A byte offset into the packed records. They lie end to end by channel and then section,
  // without an index, so those of all earlier channels must be stepped over to reach the wanted
  // one.
  int record = 0;
  const SongNodeType* type = nullptr;
  for (int c = 0; c <= channel; ++c) {
    for (int s = 0; s < song.sectionCount; ++s) {
      // A record takes 5 bytes in section 2 and 4 elsewhere. Two records in section 0 and one in
      // section 2, for example, move the offset by 4 + 4 + 5 = 13.
      for (int r = 0; r < song.sectionCounts[c * song.sectionCount + s]; ++r, record += s == 2 ? 5 : 4) {
        const uint8_t* bytes = song.nodeRecords + record;
        // Byte 0 is the slot and byte 1 the type code. A settings record creates no node and must
        // not replace the type found so far.
        if (c == channel && s == section && bytes[0] == slot && bytes[1] != kSettingsType)
          type = songNodeTypeByCode(s, bytes[0], bytes[1]);
      }
    }
  }
  return type;
}

// Values the template's node cannot take go to the nearest end of its range, as the song
// compiler takes no other.
void clampToTemplate(const PackedSong& song, int channel, std::vector<Item>* items, Losses* lost) {
  for (Item& item : *items) {
    if (!item.parameter()) continue;
    int id = static_cast<int>(item.word & 0x7FFFFFFFu);
    // The id packs section, slot and parameter in decimal: 1002030 is section 1, slot 2, parameter
    // 3.
    const SongNodeType* type = templateNodeType(song, channel, id / 1000000, id % 1000000 / 1000);
    const ParameterSpec* spec = songParameterSpec(type, id % 1000 / 10);
    float value;
    std::memcpy(&value, &item.value, sizeof value);
    // Without a spec there is no range to hold the value to, so it stays as it is.
    if (spec == nullptr || inRange(*spec, value)) continue;
    value = static_cast<float>(value < spec->low ? spec->low : spec->high);
    item.value = floatBits(value);
    // The first access creates the entry with count 0. Its range text is the same on each pass,
    // since channel and id settle the node type.
    auto& count = lost->clamped[{channel, id}];
    count.first = spec->name + " of " + type->name + " must be " + rangeText(*spec);
    ++count.second;
  }
}

// Adds a line only for losses that occurred. It runs before the position and pattern limits are
// checked, so the report may hold lines even when the import then fails.
void reportLosses(const MidiFile& file, const Grid& grid, const std::vector<ChannelImport>& channels,
                  const Losses& lost, std::vector<std::string>* report) {
  if (lost.offGridNotes + lost.offGridControllers > 0) {
    report->push_back(plural(lost.offGridNotes, "note event", "note events") + " and " +
                      plural(lost.offGridControllers, "controller change", "controller changes") +
                      " off the sixteenth-note grid moved to the nearest row, by up to " +
                      plural(static_cast<int>(lost.farthest), "tick", "ticks") + " of " +
                      std::to_string(file.ticksPerQuarter) + " a quarter note (" + lost.farthestWhere + ")");
  }
  if (lost.lengthened > 0)
    report->push_back(plural(lost.lengthened, "note shorter than a row lasts", "notes shorter than a row last") +
                      " one row");
  if (lost.releaseVelocities > 0)
    report->push_back(plural(lost.releaseVelocities, "note-off velocity", "note-off velocities") +
                      " dropped: a song's note-off has none");
  if (lost.thinned > 0)
    report->push_back(plural(lost.thinned, "controller change", "controller changes") +
                      " dropped for a later change of the same parameter in the same row (only the last is heard)");
  if (lost.exact + lost.fromControllers > 0) {
    report->push_back(plural(lost.exact + lost.fromControllers, "parameter change", "parameter changes") + " (" +
                      std::to_string(lost.exact) + " with the exact values this program exported, " +
                      std::to_string(lost.fromControllers) + " from controller steps)");
  }
  for (size_t c = 0; c < channels.size(); ++c) {
    const ChannelImport& channel = channels[c];
    // Exactly 32 held notes still fit; only more than that is worth a line.
    if (channel.mostHeld > kVoices) {
      report->push_back("channel " + std::to_string(c) + " holds up to " + std::to_string(channel.mostHeld) +
                        " notes at once (" + grid.where(channel.mostHeldRow) + "); its instrument has " +
                        std::to_string(kVoices) + " voices, the longest-held give way");
    }
    if (channel.sameNoteOverlaps > 0) {
      report->push_back("channel " + std::to_string(c) + ": " +
                        plural(channel.sameNoteOverlaps, "note starts", "notes start") +
                        " again while still held; the voice restarts and the first note-off ends it");
    }
  }
  for (auto& [at, range] : lost.clamped) {
    report->push_back("channel " + std::to_string(at.first) + ": " +
                      plural(range.second, "change", "changes") + " of parameter " + parameterIdText(at.second) +
                      " moved into its range (" + range.first + ")");
  }
  for (auto& [kind, count] : lost.leftOut)
    report->push_back(plural(count, kind, kind + "s") + " left out: the song has no place for " +
                      (count == 1 ? "it" : "them") + " that the map names");
  // Tracks are stored from 0 but counted from 1 here, hence the - 1; MIDI channels are kept as
  // 0-15 and shown as 1-16.
  for (auto [source, count] : lost.unmapped) {
    report->push_back(trackName(file.tracks[static_cast<size_t>(source.first - 1)], source.first) + ", MIDI channel " +
                      std::to_string(source.second + 1) + ": " + plural(count, "message", "messages") +
                      " left out, the map takes no song channel from there");
  }
}

// Order positions: the template's, with positions of 256 rows added while the music runs on.
bool songPositions(const PackedSong* templateSong, int64_t rows, const Grid& grid, std::vector<uint16_t>* positions,
                   std::vector<std::string>* report, std::string* error) {
  // Rows the positions already reach. The template's positions all stay, even when the music is
  // shorter.
  int64_t covered = 0;
  if (templateSong != nullptr) {
    positions->assign(templateSong->rowsPerPosition, templateSong->rowsPerPosition + templateSong->positionCount);
    for (uint16_t p : *positions) covered += p;
  }
  int added = 0;
  // The test for empty gives a song without music one position too, of the single row the clamp
  // allows at least. Without a template, 600 rows become positions of 256, 256 and 88.
  for (; covered < rows || positions->empty(); ++added) {
    int64_t length = std::clamp<int64_t>(rows - covered, 1, kPositionRows);
    positions->push_back(static_cast<uint16_t>(length));
    covered += length;
  }
  if (static_cast<int>(positions->size()) > kMaxPositions) {
    *error = "the music lasts " + std::to_string(rows) + " rows (to " + grid.where(rows) + "), more than the " +
             std::to_string(kMaxPositions) + " order positions a song holds";
    return false;
  }
  if (templateSong != nullptr && added > 0)
    report->push_back("the music runs past the template's positions: " + plural(added, "position", "positions") +
                      " added, the last of " + std::to_string(positions->back()) + " rows");
  return true;
}

}  // namespace

// The song is usable only on true: orderData is already written when the pattern loop can still
// fail.
bool importMidiSong(const MidiFile& file, const MidiMap& map, const PackedSong* templateSong, CompiledSong* song,
                    std::vector<std::string>* report, std::string* error) {
  Grid grid{file.ticksPerQuarter};
  readTimeSignature(file, &grid);
  int tempo;
  if (!readTempo(file, grid, &tempo, report, error)) return false;

  int channelCount = 0;
  // The highest song channel decides, not the number of entries; channels skipped by the map exist
  // but stay silent.
  for (const MidiMapChannel& c : map.channels) channelCount = std::max(channelCount, c.songChannel + 1);
  if (templateSong != nullptr) {
    if (channelCount > templateSong->channelCount) {
      *error = "the map takes song channel " + std::to_string(channelCount - 1) + ", but the template has " +
               std::to_string(templateSong->channelCount) + " channels (0-" +
               std::to_string(templateSong->channelCount - 1) + ")";
      return false;
    }
    // The template's count wins over a smaller map, so its per-channel instrument data can be
    // copied unchanged.
    channelCount = templateSong->channelCount;
  }
  if (channelCount == 0) {
    *error = "the map takes no song channel from the file";
    return false;
  }
  // A missing track is no failure: its song channel just gets no events.
  for (const MidiMapChannel& c : map.channels) {
    if (c.track > static_cast<int>(file.tracks.size()))
      report->push_back("the map reads track " + std::to_string(c.track) + " for song channel " +
                        std::to_string(c.songChannel) + ", but the file has " +
                        plural(static_cast<int>(file.tracks.size()), "track", "tracks"));
  }

  std::vector<ChannelImport> channels(static_cast<size_t>(channelCount));
  Losses lost;
  for (size_t t = 0; t < file.tracks.size(); ++t)
    readTrack(file.tracks[t], static_cast<int>(t + 1), map, grid, &channels, &lost);

  // The song lasts to the end of the file's longest track, or to its last event.
  int64_t rows = 0;
  // Rounds up, so that a last row only partly filled counts: at 96 ticks a quarter an end at tick
  // 384 gives 16 rows, at 385 already 17.
  for (const MidiTrack& track : file.tracks) rows = std::max(rows, (4 * track.endTick + grid.ticksPerQuarter - 1) / grid.ticksPerQuarter);
  std::vector<std::vector<Item>> events(channels.size());
  for (size_t c = 0; c < channels.size(); ++c) {
    events[c] = rowEvents(channels[c].items, &lost);
    if (templateSong != nullptr) clampToTemplate(*templateSong, static_cast<int>(c), &events[c], &lost);
    // The last event can lie past the end of the track: a track ending at tick 10 has 1 row, but a
    // note-off lengthened into row 1 needs 2. Only after thinning is the last item the one with
    // the highest row.
    if (!events[c].empty()) rows = std::max(rows, events[c].back().row + 1);
  }
  reportLosses(file, grid, channels, lost, report);

  std::vector<uint16_t> positions;
  if (!songPositions(templateSong, rows, grid, &positions, report, error)) return false;
  if (const double frames = songFrameCount(tempo, positions); frames >= kMaxSongFrames) {
    *error = "the music lasts " + std::to_string(static_cast<long long>(frames)) + " frames at " + std::to_string(tempo) +
             " BPM with the song's 10 s tail, more than the 2147483647 a song's frame counter holds";
    return false;
  }
  const int positionCount = static_cast<int>(positions.size());

  // One pattern per channel and position; channels and positions playing the same events share it.
  std::map<std::pair<std::vector<uint32_t>, std::vector<uint8_t>>, int> patternNumbers;
  // Index 0 is taken by the empty pattern from the start, so real patterns are numbered from 1.
  std::vector<std::vector<uint32_t>> patternWords(1);
  std::vector<std::vector<uint8_t>> patternRows(1);
  // One byte for each channel and position, channel by channel. Entries left at 0 play the empty
  // pattern.
  song->orderData.assign(static_cast<size_t>(channelCount * positionCount), 0);
  for (size_t c = 0; c < channels.size(); ++c) {
    // Carries over from position to position: as events are sorted by row, each is placed once,
    // where the previous position stopped.
    size_t next = 0;
    int64_t start = 0;
    for (int p = 0; p < positionCount; start += positions[static_cast<size_t>(p++)]) {
      std::vector<uint32_t> words;
      std::vector<uint8_t> rowBytes;
      int64_t previous = 0;
      for (; next < events[c].size() && events[c][next].row < start + positions[static_cast<size_t>(p)]; ++next) {
        const Item& item = events[c][next];
        int64_t row = item.row - start;
        // A template position may be longer than 256 rows. Its length alone is no error, only an
        // event too late in it to be stored.
        if (row >= kPositionRows) {
          *error = "the template's position " + std::to_string(p) + " has " + std::to_string(positions[static_cast<size_t>(p)]) +
                   " rows; events after its row 255 (" + grid.where(item.row) + ") cannot be stored";
          return false;
        }
        words.push_back(item.word);
        // Stored as the distance from the previous event, the first from the position's start:
        // rows 0, 4 and 4 give bytes 0, 4 and 0.
        rowBytes.push_back(static_cast<uint8_t>(row - previous));
        previous = row;
        // A parameter takes two words, and the 0 row byte for the second keeps words and row bytes
        // equally long.
        if (item.parameter()) {
          words.push_back(item.value);
          rowBytes.push_back(0);
        }
      }
      if (words.empty()) continue;
      // Offers the next free number; if the same words and rows are known, the old number is kept
      // and nothing is added.
      auto [it, fresh] = patternNumbers.try_emplace({words, rowBytes}, static_cast<int>(patternWords.size()));
      if (fresh) {
        // The empty pattern counts too, which leaves 255 others and keeps each number within an
        // order byte.
        if (patternWords.size() >= kMaxPatterns) {
          *error = "the music needs more than " + std::to_string(kMaxPatterns - 1) +
                   " different patterns (one per channel and order position), more than a song holds";
          return false;
        }
        patternWords.push_back(words);
        patternRows.push_back(rowBytes);
      }
      song->orderData[c * static_cast<size_t>(positionCount) + static_cast<size_t>(p)] = static_cast<uint8_t>(it->second);
    }
  }

  song->tempo = tempo;
  song->channelCount = channelCount;
  song->sectionCount = 4;
  song->positionCount = positionCount;
  song->patternCount = static_cast<int32_t>(patternWords.size());
  song->rowsPerPosition = positions;
  // Emptied first, because the loop below appends and the song passed in may already hold data.
  song->patternLengths.clear();
  song->eventWords.clear();
  song->eventRows.clear();
  // Patterns are laid end to end, so one starts at the sum of the lengths before it. Lengths count
  // words, not events: a parameter change adds 2. Pattern 0 adds a length of 0.
  for (size_t p = 0; p < patternWords.size(); ++p) {
    song->patternLengths.push_back(static_cast<int32_t>(patternWords[p].size()));
    song->eventWords.insert(song->eventWords.end(), patternWords[p].begin(), patternWords[p].end());
    song->eventRows.insert(song->eventRows.end(), patternRows[p].begin(), patternRows[p].end());
  }
  // Instruments are copied as a whole and not matched to the music; only values in the patterns
  // were fitted to them, by clampToTemplate.
  if (templateSong != nullptr) {
    const PackedSong& t = *templateSong;
    song->masterGain = t.masterGain;
    song->sectionCounts.assign(t.sectionCounts, t.sectionCounts + t.channelCount * t.sectionCount);
    song->nodeRecords.assign(t.nodeRecords, t.nodeRecords + t.nodeRecordsSize);
    song->connectionRecords.assign(t.connectionRecords, t.connectionRecords + t.connectionRecordsSize);
    song->parameterValues.assign(t.parameterValues, t.parameterValues + t.parameterValueCount);
    song->modulationRoutes.assign(t.modulationRoutes, t.modulationRoutes + t.modulationRouteCount);
  } else {
    song->masterGain = 1.0f;
    // Four sections for each channel, matching sectionCount above, with no node in any.
    song->sectionCounts.assign(static_cast<size_t>(channelCount * 4), 0);
    song->nodeRecords.clear();
    song->connectionRecords.clear();
    song->parameterValues.clear();
    song->modulationRoutes.clear();
  }
  return true;
}
