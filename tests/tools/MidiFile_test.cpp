/*
 * Feeds hand-built byte sequences to the MIDI file reader and checks the decoded events or the
 * exact error text. The small builders assemble a header and length-prefixed chunks, which keeps
 * every byte offset in the expected errors predictable. A further test writes a file from events
 * and reads it back, so writer and reader are checked against each other.
 */
#include "contentc/MidiFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Numbers in the file are big-endian. The header takes 14 bytes, so a track chunk directly after
// it starts at byte 14 and its first event at byte 22, as the expected errors say. A division with
// its top bit set, such as 0xE728, means SMPTE time.
Bytes header(int format, int tracks, int division) {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, static_cast<uint8_t>(tracks),
          static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
}

// The type must have at least four characters; its terminator is not copied. The length follows
// with the high byte first: 256 becomes 0, 0, 1, 0.
Bytes chunk(const char* type, const Bytes& body) {
  Bytes out(type, type + 4);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(body.size() >> shift));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// An empty result means the file was read, which lets accepted and refused files share one table.
std::string readError(const Bytes& bytes) {
  MidiFile file;
  std::string error;
  return readMidiFile(bytes, &file, &error) ? "" : error;
}

// A track as a sequencer writes one: running status, a note-on at velocity 0 for the end of
// a note, a two-byte time, a program change, a system-exclusive message and a marker.
TEST(MidiFile, ReadsRunningStatusMetaAndSysExAtAbsoluteTicks) {
  Bytes track = {0x00, 0x90, 60, 100,         // tick 0 note on
                 0x10, 62, 90,                 // tick 16, running status: note on 62
                 0x81, 0x00, 60, 0,            // tick 144 (time 0x81 0x00 = 128), note 60 at velocity 0
                 0x00, 0xC3, 5,                // program change, one data byte
                 0x05, 0xF0, 0x02, 0x7E, 0xF7, // tick 149 system exclusive
                 0x00, 0xFF, 0x06, 0x01, 'A',  // marker "A"
                 0x0A, 0xFF, 0x2F, 0x00,       // end of track at tick 159
                 0x00, 0x90};                  // after the end: not part of the track
  // The unknown XYZW chunk has to be skipped by its length alone, with no padding after its three
  // bytes, and does not count towards the header's one track.
  Bytes file = join({header(1, 1, 480), chunk("XYZW", {1, 2, 3}), chunk("MTrk", track)});
  MidiFile midi;
  std::string error;
  ASSERT_TRUE(readMidiFile(file, &midi, &error)) << error;
  EXPECT_EQ(midi.ticksPerQuarter, 480);
  ASSERT_EQ(midi.tracks.size(), 1u);
  const std::vector<MidiEvent>& e = midi.tracks[0].events;
  // The end-of-track event is not kept in the list; it survives only as endTick. The bytes behind
  // it add nothing.
  ASSERT_EQ(e.size(), 6u);
  EXPECT_TRUE(e[0].isNoteOn());
  EXPECT_EQ(e[1].tick, 16);
  EXPECT_EQ(e[1].data1, 62);
  EXPECT_EQ(e[1].data2, 90);
  EXPECT_EQ(e[2].tick, 144);
  EXPECT_TRUE(e[2].isNoteOff());
  // The low four bits of the status are the channel, counted from 0: 0xC3 splits into type 0xC0
  // and channel 3.
  EXPECT_EQ(e[3].type(), 0xC0);
  EXPECT_EQ(e[3].channel(), 3);
  EXPECT_EQ(e[3].data1, 5);
  EXPECT_EQ(e[4].kind, MidiEvent::SysEx);
  EXPECT_EQ(e[4].tick, 149);
  // The data leaves out the 0xF0 status and the length but keeps the closing 0xF7.
  EXPECT_EQ(e[4].data, (Bytes{0x7E, 0xF7}));
  EXPECT_EQ(e[5].kind, MidiEvent::Meta);
  EXPECT_EQ(e[5].status, kMidiMarker);
  EXPECT_EQ(midi.tracks[0].endTick, 159);
}

TEST(MidiFile, WrittenTracksReadBackAsTheyWere) {
  MidiFile midi;
  midi.ticksPerQuarter = 96;
  midi.tracks.resize(2);
  MidiEvent tempo{0, MidiEvent::Meta, kMidiTempo, 0, 0, {0x06, 0xA2, 0x1F}};
  midi.tracks[0].events = {tempo};
  midi.tracks[0].endTick = 1000;
  // Ticks are absolute here but stored as differences in the file. The step of 300000 needs three
  // bytes, 0x92 0xA7 0x60, and the pressure event on the same tick gets a difference of 0.
  MidiEvent on{0, MidiEvent::Channel, 0x95, 64, 127, {}}, off{300000, MidiEvent::Channel, 0x85, 64, 0, {}};
  // Channel pressure has a single data byte in the file, so data2 must be 0 here to compare equal
  // after reading.
  MidiEvent pressure{300000, MidiEvent::Channel, 0xD5, 33, 0, {}}, bend{300001, MidiEvent::Channel, 0xE5, 0, 64, {}};
  // 200 bytes of data push the length past 127, so it takes two bytes: 0x81 0x48.
  MidiEvent sysex{300002, MidiEvent::SysEx, 0xF0, 0, 0, Bytes(200, 0x11)};
  midi.tracks[1].events = {on, off, pressure, bend, sysex};
  midi.tracks[1].endTick = 10;  // earlier than the last event: the end moves to it

  MidiFile back;
  std::string error;
  ASSERT_TRUE(readMidiFile(writeMidiFile(midi), &back, &error)) << error;
  EXPECT_EQ(back.format, 1);
  EXPECT_EQ(back.ticksPerQuarter, 96);
  ASSERT_EQ(back.tracks.size(), 2u);
  EXPECT_EQ(back.tracks[0].endTick, 1000);
  EXPECT_EQ(back.tracks[1].endTick, 300002);
  for (size_t t = 0; t < 2; ++t) {
    // The sizes are asserted because the loop below indexes both lists.
    ASSERT_EQ(back.tracks[t].events.size(), midi.tracks[t].events.size());
    for (size_t i = 0; i < midi.tracks[t].events.size(); ++i) {
      const MidiEvent &a = midi.tracks[t].events[i], &b = back.tracks[t].events[i];
      EXPECT_EQ(b.tick, a.tick);
      EXPECT_EQ(b.kind, a.kind);
      EXPECT_EQ(b.status, a.status);
      EXPECT_EQ(b.data1, a.data1);
      EXPECT_EQ(b.data2, a.data2);
      EXPECT_EQ(b.data, a.data);
    }
  }
}

TEST(MidiFile, MalformedFilesSayWhatIsWrong) {
  // A valid track, so that in the header cases only the header can be the cause of the error.
  const Bytes ok = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
  struct Case {
    Bytes bytes;
    std::string error;
  } cases[] = {
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a Standard MIDI File (no MThd header)"},
      {join({header(2, 1, 96), chunk("MTrk", ok)}), "format 2 files (independent sequences) are not read; save as format 0 or 1"},
      {join({header(1, 1, 0xE728), chunk("MTrk", ok)}), "the file counts time in SMPTE frames; save it with ticks per quarter note"},
      {join({header(1, 1, 0), chunk("MTrk", ok)}), "the file gives 0 ticks per quarter note"},
      {header(1, 0, 96), "the file holds no track"},
      {join({header(1, 1, 96), {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0}}), "byte 14: a chunk of 256 bytes runs past the end of the file"},
      {join({header(1, 1, 96), {'M', 'T', 'r'}}), "byte 14: a chunk header is cut short"},
      {join({header(1, 1, 96), chunk("MTrk", {0x00, 60, 100})}), "track 1, event at byte 22: a data byte where an event should start (no running status)"},
      {join({header(1, 1, 96), chunk("MTrk", {0xFF, 0xFF, 0xFF, 0xFF, 0x00})}), "track 1, event at byte 22: the time of an event is cut short or longer than four bytes"},
      {join({header(1, 1, 96), chunk("MTrk", {0x00, 0x90, 60})}), "track 1, event at byte 22: a channel message is cut short"},
      {join({header(1, 1, 96), chunk("MTrk", {0x00, 0x90, 60, 0x80})}), "track 1, event at byte 22: a channel message's data byte is 128 or more"},
      {join({header(1, 1, 96), chunk("MTrk", {0x00, 0xFF, 0x01, 0x05, 'a'})}), "track 1, event at byte 22: a meta event is longer than its track"},
      {join({header(1, 1, 96), chunk("MTrk", {0x00, 0xF0, 0x05, 1})}), "track 1, event at byte 22: a system-exclusive event is longer than its track"},
      {join({header(1, 1, 96), chunk("MTrk", {0x00, 0xF1, 0x00})}), "track 1, event at byte 22: status byte 241 cannot appear in a file"},
      {join({header(1, 2, 96), chunk("MTrk", ok), chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00, 0x00, 0xC0, 1, 0x00, 60})}), ""},
  };
  // The last case expects no error: its second track ends at once, and the bytes after that end
  // are ignored. The case with four 0xFF bytes fails because the fourth still announces another
  // byte, and a time has at most four.
  for (const Case& c : cases) EXPECT_EQ(readError(c.bytes), c.error);
}

// Meta and system-exclusive events end running status, so a data byte after one is an error.
TEST(MidiFile, RunningStatusEndsAtAMetaEvent) {
  // The note-on fills bytes 22 to 25 and the empty marker 26 to 29, so the event without a status
  // starts at byte 30.
  Bytes track = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x06, 0x00, 0x00, 62, 100};
  EXPECT_EQ(readError(join({header(1, 1, 96), chunk("MTrk", track)})),
            "track 1, event at byte 30: a data byte where an event should start (no running status)");
}

}  // namespace
