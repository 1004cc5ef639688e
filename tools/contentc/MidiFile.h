#pragma once
// Standard MIDI Files: reading any format 0 or 1 file into tracks of events at absolute
// ticks, and writing such tracks as a format 1 file.

#include <cstdint>
#include <string>
#include <vector>

struct MidiEvent {
  enum Kind : uint8_t { Channel, Meta, SysEx };
  int64_t tick = 0;  // from the start of the track
  Kind kind = Channel;
  uint8_t status = 0;  // channel messages: 0x80-0xEF; meta: its type; sysex: 0xF0 or 0xF7
  uint8_t data1 = 0, data2 = 0;
  std::vector<uint8_t> data;  // meta and sysex payload

  int channel() const { return status & 0x0F; }  // 0-15
  int type() const { return status & 0xF0; }     // 0x80 note off ... 0xE0 pitch bend
  // A note-on with velocity 0 is a note-off, as every sender means it.
  bool isNoteOn() const { return kind == Channel && type() == 0x90 && data2 > 0; }
  bool isNoteOff() const { return kind == Channel && (type() == 0x80 || (type() == 0x90 && data2 == 0)); }
};

struct MidiTrack {
  std::vector<MidiEvent> events;  // in file order, ticks never decreasing
  int64_t endTick = 0;            // the end-of-track event's tick
};

struct MidiFile {
  int format = 1;
  int ticksPerQuarter = 96;
  std::vector<MidiTrack> tracks;
};

// Meta event types this program reads or writes.
constexpr uint8_t kMidiTrackName = 0x03;
constexpr uint8_t kMidiMarker = 0x06;
constexpr uint8_t kMidiEndOfTrack = 0x2F;
constexpr uint8_t kMidiTempo = 0x51;
constexpr uint8_t kMidiTimeSignature = 0x58;
constexpr uint8_t kMidiSequencerSpecific = 0x7F;

// Parses a whole file. False with what is wrong and where ("track 2, byte 120: ...") in
// *error. Format 2 files (independent sequences) and SMPTE time are refused.
bool readMidiFile(const std::vector<uint8_t>& bytes, MidiFile* file, std::string* error);

// The bytes of a format 1 file of these tracks; each ends with its end-of-track at
// endTick (or at its last event, if later).
std::vector<uint8_t> writeMidiFile(const MidiFile& file);
