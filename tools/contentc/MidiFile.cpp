/*
 * Converts between the bytes of a Standard MIDI File and a MidiFile in memory. Reading checks the
 * header, walks the chunks and hands each track's byte range to readTrack, which decodes it
 * through a bounds-checked Reader; a failure comes back as false with a message giving the place
 * where one is known. Files store the time between events while MidiEvent holds absolute ticks, so
 * reading adds the times up and writing subtracts them again. The end-of-track event is kept as
 * endTick rather than in the event list, and writing creates it anew.
 */
#include "contentc/MidiFile.h"

#include <algorithm>

namespace {

// A cursor over bytes[begin, end). It keeps a reference, so the vector must outlive it, and the
// caller must make sure that end lies within the vector. at_ never passes end_.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}

  bool done() const { return at_ >= end_; }
  size_t offset() const { return at_; }
  bool byte(uint8_t* value) {
    if (at_ >= end_) return false;
    *value = bytes_[at_++];
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits, high bit set on all but the last.
  bool quantity(uint32_t* value) {
    *value = 0;
    // Four groups of seven bits give at most 0x0FFFFFFF, so the shift cannot overflow. 81 48 reads
    // as 1 * 128 + 72 = 200.
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(&b)) return false;
      *value = *value << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    // The fourth byte still announced another one.
    return false;
  }
  bool take(size_t count, std::vector<uint8_t>* out) {
    // Comparing with the bytes left, rather than adding count to at_, keeps a huge length from
    // wrapping around.
    if (count > end_ - at_) return false;
    out->assign(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + count));
    at_ += count;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_, end_;
};

// Does no bounds check: the caller must know that at + count lies within bytes. count is at most
// 4, or high bytes are shifted out.
uint32_t bigEndian(const std::vector<uint8_t>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

bool readTrack(const std::vector<uint8_t>& bytes, size_t begin, size_t end, MidiTrack* track, std::string* error) {
  Reader in(bytes, begin, end);
  int64_t tick = 0;
  // 0 means that no running status is in force; a real one is at least 0x80.
  uint8_t running = 0;
  size_t start = begin;
  auto fail = [&](const std::string& what) {
    *error = "event at byte " + std::to_string(start) + ": " + what;
    return false;
  };
  while (!in.done()) {
    // Remembered before the event's time is read, so that fail names the byte where the whole
    // event begins.
    start = in.offset();
    uint32_t delta;
    if (!in.quantity(&delta)) return fail("the time of an event is cut short or longer than four bytes");
    tick += delta;
    MidiEvent event;
    event.tick = tick;
    uint8_t status;
    if (!in.byte(&status)) return fail("the track ends after an event's time");
    // Under running status a repeated status byte is omitted, so the byte just read is already the
    // first data byte. After 90 3C 64, the bytes 00 40 64 are a time of 0 and another note-on, for
    // note 64.
    if (status < 0x80) {
      if (running == 0) return fail("a data byte where an event should start (no running status)");
      event.data1 = status;
      status = running;
    } else if (status < 0xF0) {
      if (!in.byte(&event.data1)) return fail("a channel message is cut short");
    }
    if (status < 0xF0) {
      running = status;
      event.kind = MidiEvent::Channel;
      event.status = status;
      // Program change (Cn) and channel pressure (Dn) carry one data byte, the other channel
      // messages two.
      bool twoBytes = (status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0;
      if (twoBytes && !in.byte(&event.data2)) return fail("a channel message is cut short");
      if (event.data1 > 0x7F || event.data2 > 0x7F) return fail("a channel message's data byte is 128 or more");
    } else if (status == 0xFF || status == 0xF0 || status == 0xF7) {
      running = 0;  // meta and system-exclusive events cancel running status
      event.kind = status == 0xFF ? MidiEvent::Meta : MidiEvent::SysEx;
      event.status = status;
      // For a meta event the type replaces 0xFF in event.status; a system-exclusive event keeps
      // its F0 or F7, which writeMidiFile needs to write it back.
      if (status == 0xFF && !in.byte(&event.status)) return fail("a meta event is cut short");
      uint32_t length;
      if (!in.quantity(&length) || !in.take(length, &event.data))
        return fail(status == 0xFF ? "a meta event is longer than its track" : "a system-exclusive event is longer than its track");
      // Tested after the length and data are consumed, and before the push, so the end marker
      // never enters the event list.
      if (status == 0xFF && event.status == kMidiEndOfTrack) {
        track->endTick = tick;
        return true;  // whatever follows the end of the track is not part of it
      }
    } else {
      return fail("status byte " + std::to_string(status) + " cannot appear in a file");
    }
    track->events.push_back(std::move(event));
  }
  // A track that runs out of bytes without an end marker is accepted and ends at its last event.
  track->endTick = tick;
  return true;
}

// Splits the value into groups of seven bits, lowest first, then writes them in reverse: 200 gives
// groups 48 and 01, written 81 48. Five groups are enough for 32 bits, and the do loop makes 0
// come out as one byte.
void putQuantity(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = value & 0x7F;
    value >>= 7;
  } while (value != 0);
  while (count-- > 0) out.push_back(groups[count] | (count > 0 ? 0x80 : 0));
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

// On false, *error is set and *file may be partly filled, so callers should not use it then.
bool readMidiFile(const std::vector<uint8_t>& bytes, MidiFile* file, std::string* error) {
  // 14 bytes are the 8 of the chunk header and the 6 of the fixed fields, which makes the reads at
  // fixed offsets below stay in range.
  if (bytes.size() < 14 || bigEndian(bytes, 0, 4) != 0x4D546864)  // "MThd"
    return *error = "not a Standard MIDI File (no MThd header)", false;
  uint32_t headerLength = bigEndian(bytes, 4, 4);
  if (headerLength < 6 || headerLength > bytes.size() - 8) return *error = "the MIDI header is cut short", false;
  file->format = static_cast<int>(bigEndian(bytes, 8, 2));
  uint32_t division = bigEndian(bytes, 12, 2);
  if (file->format > 1)
    return *error = "format " + std::to_string(file->format) + " files (independent sequences) are not read; save as format 0 or 1", false;
  if (division & 0x8000) return *error = "the file counts time in SMPTE frames; save it with ticks per quarter note", false;
  if (division == 0) return *error = "the file gives 0 ticks per quarter note", false;
  file->ticksPerQuarter = static_cast<int>(division);
  file->tracks.clear();

  // Starts from the stated header length, so extra header bytes beyond the usual six are skipped.
  size_t at = 8 + headerLength;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return *error = "byte " + std::to_string(at) + ": a chunk header is cut short", false;
    uint32_t type = bigEndian(bytes, at, 4), length = bigEndian(bytes, at + 4, 4);
    // The 8 header bytes are known to be there, so the subtraction cannot wrap.
    if (length > bytes.size() - at - 8) {
      return *error = "byte " + std::to_string(at) + ": a chunk of " + std::to_string(length) +
                      " bytes runs past the end of the file", false;
    }
    if (type == 0x4D54726B) {  // "MTrk"; chunks of other types are skipped, as the format asks
      MidiTrack track;
      if (!readTrack(bytes, at + 8, at + 8 + length, &track, error)) {
        *error = "track " + std::to_string(file->tracks.size() + 1) + ", " + *error;
        return false;
      }
      file->tracks.push_back(std::move(track));
    }
    at += 8 + length;
  }
  if (file->tracks.empty()) return *error = "the file holds no track", false;
  return true;
}

// Writes format 1 whatever file.format says. Events must already be in tick order within their
// track, as the times between them are unsigned.
std::vector<uint8_t> writeMidiFile(const MidiFile& file) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  putBigEndian(out, static_cast<uint32_t>(file.tracks.size()), 2);
  putBigEndian(out, static_cast<uint32_t>(file.ticksPerQuarter), 2);
  for (const MidiTrack& track : file.tracks) {
    // Built apart from out because the chunk's length has to be written before its contents.
    std::vector<uint8_t> body;
    int64_t tick = 0;
    for (const MidiEvent& event : track.events) {
      putQuantity(body, static_cast<uint32_t>(event.tick - tick));
      tick = event.tick;
      if (event.kind == MidiEvent::Channel) {
        // The status byte is written for every channel message; running status is not used.
        body.push_back(event.status);
        body.push_back(event.data1);
        if (event.type() != 0xC0 && event.type() != 0xD0) body.push_back(event.data2);
        continue;
      }
      if (event.kind == MidiEvent::Meta) body.push_back(0xFF);
      body.push_back(event.status);
      putQuantity(body, static_cast<uint32_t>(event.data.size()));
      body.insert(body.end(), event.data.begin(), event.data.end());
    }
    // The end marker waits until endTick: with endTick 384 and the last event at 360 its time is
    // 24. An endTick before the last event gives 0 instead of a negative time.
    putQuantity(body, static_cast<uint32_t>(std::max(track.endTick, tick) - tick));
    body.insert(body.end(), {0xFF, kMidiEndOfTrack, 0});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}
