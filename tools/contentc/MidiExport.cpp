/*
 * Turns a packed song into MIDI tracks held in memory and records what the format cannot carry.
 * exportSongMidi sizes the tracks from the map, fills the first with tempo, time signature and
 * position markers, then goes through the song channel by channel, translating event words into
 * notes and controller changes. Losses are counted per channel and become report lines when that
 * channel is done. Because events are appended by channel, a stable sort by tick at the end puts
 * shared tracks in time order. readExactValueEvent unpacks what exactValueEvent packs.
 */
#include "contentc/MidiExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "contentc/SongChannelEvents.h"

namespace {

// A row is a sixteenth note: 96 / 4 = 24 ticks, so a 4/4 bar of 384 ticks holds 16 rows.
constexpr int64_t kRowTicks = kMidiExportTicksPerQuarter / 4;
// Manufacturer 0x7D (for non-commercial use) and "SLW": the exact-value events of this program.
constexpr uint8_t kExactValueTag[] = {0x7D, 'S', 'L', 'W'};

// status carries the meta type here, not 0xFF; writeMidiFile puts the 0xFF in front of it.
MidiEvent meta(int64_t tick, uint8_t type, std::vector<uint8_t> data) {
  MidiEvent event;
  event.tick = tick;
  event.kind = MidiEvent::Meta;
  event.status = type;
  event.data = std::move(data);
  return event;
}

MidiEvent text(int64_t tick, uint8_t type, const std::string& words) {
  return meta(tick, type, std::vector<uint8_t>(words.begin(), words.end()));
}

// kind is left as MidiEvent sets it, so this relies on Channel being the default.
MidiEvent channelMessage(int64_t tick, int status, int data1, int data2) {
  MidiEvent event;
  event.tick = tick;
  event.status = static_cast<uint8_t>(status);
  event.data1 = static_cast<uint8_t>(data1);
  event.data2 = static_cast<uint8_t>(data2);
  return event;
}

// How often each kind of event of one channel could not be written as it is.
struct ChannelLosses {
  int silentNotes = 0;  // note-ons at velocity 0
  int rawWords = 0;     // no-op words and raw words the note forms cannot spell
  int clamped = 0;      // values beyond the controller's range
  int unplayed = 0;     // events after the end of their order position
  std::map<int, int> unmapped;  // parameter id -> changes
};

std::string plural(int count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void reportLosses(int channel, const ChannelLosses& lost, std::vector<std::string>* report) {
  std::string who = "channel " + std::to_string(channel) + ": ";
  if (lost.silentNotes > 0)
    report->push_back(who + plural(lost.silentNotes, "note-on", "note-ons") +
                      " at velocity 0 written at velocity 1 (a MIDI note-on at 0 is a note-off)");
  if (lost.rawWords > 0)
    report->push_back(who + plural(lost.rawWords, "raw event word", "raw event words") + " left out (they play nothing)");
  if (lost.clamped > 0)
    report->push_back(who + plural(lost.clamped, "parameter value", "parameter values") +
                      " beyond the controller's range, written at its end (the exact value travels along for the "
                      "import)");
  if (lost.unplayed > 0)
    report->push_back(who + plural(lost.unplayed, "event after the end of its order position left out (the song never plays it)",
                                   "events after the end of their order position left out (the song never plays them)"));
  // std::map keeps its keys sorted, so these lines come out by rising parameter id.
  for (auto [id, count] : lost.unmapped)
    report->push_back(who + plural(count, "change", "changes") + " of parameter " + parameterIdText(id) +
                      " left out: the map names no controller for it");
}

}  // namespace

// The payload is 13 bytes: the tag (4), the MIDI channel (1), the parameter id (4) and the float's
// bits (4), the last two high byte first. Id 5 at 1.0 on channel 0 gives 7D 53 4C 57, 00, 00 00 00
// 05, 3F 80 00 00. readExactValueEvent depends on these offsets, so the two must change together.
MidiEvent exactValueEvent(int64_t tick, int midiChannel, int parameterId, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::vector<uint8_t> data(std::begin(kExactValueTag), std::end(kExactValueTag));
  data.push_back(static_cast<uint8_t>(midiChannel));
  for (uint32_t word : {static_cast<uint32_t>(parameterId), bits})
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(word >> shift));
  return meta(tick, kMidiSequencerSpecific, std::move(data));
}

bool readExactValueEvent(const MidiEvent& event, int* midiChannel, int* parameterId, float* value) {
  const std::vector<uint8_t>& d = event.data;
  // The size test has to precede the tag comparison and d[4], which read the data without bounds
  // checks. On false the outputs are left untouched.
  if (event.kind != MidiEvent::Meta || event.status != kMidiSequencerSpecific || d.size() != 13 ||
      !std::equal(std::begin(kExactValueTag), std::end(kExactValueTag), d.begin()) || d[4] > 15)
    return false;
  auto word = [&](int at) { return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3]; };
  uint32_t bits = word(9);
  *midiChannel = d[4];
  *parameterId = static_cast<int>(word(5) & 0x7FFFFFFFu);
  std::memcpy(value, &bits, sizeof bits);
  return true;
}

MidiFile exportSongMidi(const PackedSong& song, const MidiMap& map, std::vector<std::string>* report) {
  MidiFile file;
  file.ticksPerQuarter = kMidiExportTicksPerQuarter;
  int trackCount = 1;
  // Map entries for channels the song does not have add no tracks. Track numbers count from 1, and
  // track 1 exists even with an empty map because the tempo events go there.
  for (const MidiMapChannel& c : map.channels)
    if (c.songChannel < song.channelCount) trackCount = std::max(trackCount, c.track);
  file.tracks.resize(static_cast<size_t>(trackCount));
  const int64_t end = songRowCount(song) * kRowTicks;
  for (MidiTrack& track : file.tracks) track.endTick = end;

  // The tempo track: tempo, a 4/4 bar of 16 rows, a marker at each order position.
  std::vector<MidiEvent>& tempo = file.tracks[0].events;
  // MIDI gives tempo as microseconds per quarter note in three bytes: at 120 that is 60e6 / 120 =
  // 500000 = 0x07A120, written 07 A1 20.
  uint32_t microseconds = static_cast<uint32_t>(std::lround(60e6 / song.tempo));
  tempo.push_back(text(0, kMidiTrackName, "sillow song"));
  // The denominator is stored as a power of two, so 4, 2 means 4/4; 24 MIDI clocks make a
  // metronome click and 8 thirty-second notes a quarter.
  tempo.push_back(meta(0, kMidiTimeSignature, {4, 2, 24, 8}));
  tempo.push_back(meta(0, kMidiTempo, {static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
                                       static_cast<uint8_t>(microseconds)}));
  int64_t row = 0;
  // The step adds the rows of position p before p moves on, so a marker sits where its position
  // starts: if position 0 has 64 rows, the marker of position 1 lands at tick 64 * 24 = 1536.
  for (int p = 0; p < song.positionCount; row += song.rowsPerPosition[p++])
    tempo.push_back(text(row * kRowTicks, kMidiMarker, "position " + std::to_string(p)));

  for (int channel = 0; channel < song.channelCount; ++channel) {
    int unplayed = 0;
    std::vector<SongChannelEvent> events = songChannelEvents(song, channel, &unplayed);
    const MidiMapChannel* to = map.destinationOf(channel);
    if (to == nullptr) {
      if (!events.empty())
        report->push_back("channel " + std::to_string(channel) + ": left out, the map gives it no track (" +
                          std::to_string(events.size()) + " events)");
      continue;
    }
    // With a negative midiChannel in the map, the song channel number wraps into 0..15: channel 17
    // goes to MIDI channel 1.
    int midi = to->midiChannel >= 0 ? to->midiChannel : channel % 16;
    // The reference stays valid because file.tracks is not resized after this point.
    std::vector<MidiEvent>& out = file.tracks[static_cast<size_t>(to->track - 1)].events;
    out.push_back(text(0, kMidiTrackName, "channel " + std::to_string(channel)));
    ChannelLosses lost;
    lost.unplayed = unplayed;
    for (const SongChannelEvent& e : events) {
      int64_t tick = e.row * kRowTicks;
      // 0x00903C64 splits into kind 0x90, note 0x3C (60) and velocity 0x64 (100).
      int kind = e.word >> 16 & 0xFF, note = e.word >> 8 & 0xFF, velocity = e.word & 0xFF;
      bool noteForm = (e.word >> 24) == 0 && note < 128;
      // The top bit marks a parameter change: the other 31 bits are the id, and e.value holds the
      // bits of a float.
      if (e.word & 0x80000000u) {
        int id = static_cast<int>(e.word & 0x7FFFFFFFu);
        const MidiMapController* controller = map.parameterOf(id);
        if (controller == nullptr) {
          ++lost.unmapped[id];
          continue;
        }
        float value;
        std::memcpy(&value, &e.value, sizeof value);
        int step = controller->step(value);
        double at = (value - controller->from) / (controller->to - controller->from);
        // Dividing by the signed span also handles ranges that run downwards: from 10 to 0, a
        // value of 2.5 gives 0.75. The negated test counts NaN as out of range too.
        if (!(at >= 0.0 && at <= 1.0)) ++lost.clamped;
        // Pushed before the controller change at the same tick; the stable sort below keeps the
        // two in this order.
        out.push_back(exactValueEvent(tick, midi, id, value));
        if (controller->fine) {
          // A fine controller takes 14 bits, the high seven on its own number and the low seven on
          // the number 32 above: step 8193 becomes 64 and 1. The high part goes first because
          // receivers may reset the low part when it arrives.
          out.push_back(channelMessage(tick, 0xB0 | midi, controller->controller, step >> 7));
          out.push_back(channelMessage(tick, 0xB0 | midi, controller->controller + 32, step & 0x7F));
        } else {
          out.push_back(channelMessage(tick, 0xB0 | midi, controller->controller, step));
        }
      } else if (noteForm && kind == 0x90 && velocity < 128) {
        if (velocity == 0) ++lost.silentNotes;
        out.push_back(channelMessage(tick, 0x90 | midi, note, std::max(velocity, 1)));
      } else if (noteForm && kind == 0x80) {
        // The release velocity is written as 0 whatever the word holds.
        out.push_back(channelMessage(tick, 0x80 | midi, note, 0));
      } else {
        ++lost.rawWords;
      }
    }
    reportLosses(channel, lost, report);
  }
  // Channels sharing a track keep their own order; the tempo track's start comes first.
  for (MidiTrack& track : file.tracks)
    std::stable_sort(track.events.begin(), track.events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
  return file;
}
