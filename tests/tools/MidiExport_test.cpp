/*
 * Compiles a small song from text, exports it through a MIDI map and checks every event of both
 * tracks and every line of the report. Events are first turned into short strings, so that a track
 * compares with one ordered list and a mismatch is readable. The song holds one case of each thing
 * MIDI or the map cannot carry as written, and each has to turn up as an adjusted event or a
 * report line.
 */
#include "contentc/MidiExport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contentc/SongCompiler.h"

namespace {

// Two positions of four rows; pattern 1's event at row 6 lies past its position's end.
const char* kSong =
    "tempo 120\nmaster-gain 1\npositions 4 4\npatterns 3\n"
    "channel 0\norder 1 2\nend\n"
    "channel 1\norder 2 0\nend\n"
    "channel 2\norder 1 0\nend\n"
    "pattern 1\n"
    "  0 C-4:100 set:1.29.1=-6\n"
    "  2 C-4:off word:0x00123456\n"
    "  3 E-4:0 set:1.28.3=5\n"
    "  6 D-4:100\n"
    "end\n"
    "pattern 2\n"
    "  1 G-4:127 set:1.29.1=10\n"
    "end\n";

// The exact-value check comes first so that such an event prints its decoded channel, parameter
// and value rather than its raw form.
std::string eventText(const MidiEvent& e) {
  char text[96];
  int channel, id;
  float value;
  if (readExactValueEvent(e, &channel, &id, &value)) {
    std::snprintf(text, sizeof text, "%lld exact %d %s=%g", static_cast<long long>(e.tick), channel,
                  parameterIdText(id).c_str(), value);
  } else if (e.kind == MidiEvent::Meta) {
    // Only names and markers print their text; other meta events print their data length, so a
    // tempo reads "81 3". The temporary strings live until the call ends, which keeps the c_str
    // pointers valid.
    std::snprintf(text, sizeof text, "%lld meta %d %s", static_cast<long long>(e.tick), e.status,
                  e.status == kMidiTrackName || e.status == kMidiMarker ? std::string(e.data.begin(), e.data.end()).c_str()
                                                                        : std::to_string(e.data.size()).c_str());
  } else {
    // The status is in hex and includes the channel: 94 is a note-on for the map's midi-channel 5,
    // because the status byte counts channels from 0.
    std::snprintf(text, sizeof text, "%lld %02X %d %d", static_cast<long long>(e.tick), e.status, e.data1, e.data2);
  }
  return text;
}

std::vector<std::string> trackText(const MidiTrack& track) {
  std::vector<std::string> out;
  for (const MidiEvent& e : track.events) out.push_back(eventText(e));
  return out;
}

TEST(MidiExport, WritesEachChannelOnItsTrackAndSaysWhatItLeavesOut) {
  CompiledSong song;
  std::vector<std::string> errors;
  ASSERT_TRUE(compileSong(kSong, "export.song", song, errors)) << errors.front();
  MidiMap map;
  // Both song channels share track 2 and differ only in MIDI channel, while channel 2 is
  // deliberately absent from the map.
  ASSERT_TRUE(parseMidiMap("channel 0 track 2 midi-channel 1\nchannel 1 track 2 midi-channel 5\n"
                           "controller 7 1.29.1 -36 0\n",
                           "test.midimap", &map, &errors))
      << errors.front();
  std::vector<std::string> report;
  MidiFile file = exportSongMidi(song.packed(), map, &report);

  EXPECT_EQ(file.ticksPerQuarter, 96);
  ASSERT_EQ(file.tracks.size(), 2u);
  // Two positions of four rows make eight rows, and a row is a sixteenth note: 96 / 4 = 24 ticks.
  EXPECT_EQ(file.tracks[0].endTick, 8 * 24);
  EXPECT_EQ(file.tracks[1].endTick, 8 * 24);
  // The second marker is at 4 * 24 = 96 ticks, where position 1 starts.
  EXPECT_EQ(trackText(file.tracks[0]), (std::vector<std::string>{"0 meta 3 sillow song", "0 meta 88 4", "0 meta 81 3",
                                                                 "0 meta 6 position 0", "96 meta 6 position 1"}));
  EXPECT_EQ(file.tracks[0].events[2].data, (std::vector<uint8_t>{0x07, 0xA1, 0x20}));  // 500000 us a quarter note
  // -6 dB is 30/36 of the way from -36 to 0: controller value 106 of 127; 10 dB lies past 0.
  EXPECT_EQ(trackText(file.tracks[1]),
            (std::vector<std::string>{"0 meta 3 channel 0", "0 90 60 100", "0 exact 0 1.29.1=-6", "0 B0 7 106",
                                      "0 meta 3 channel 1", "24 94 67 127", "24 exact 4 1.29.1=10", "24 B4 7 127",
                                      "48 80 60 0", "72 90 64 1", "120 90 67 127", "120 exact 0 1.29.1=10",
                                      "120 B0 7 127"}));
  // The list is compared whole, so an extra or reordered line fails too. Channel 2's 6 events are
  // those of pattern 1 on rows 0 to 3; its note on row 6 is not among them.
  EXPECT_EQ(report, (std::vector<std::string>{
                        "channel 0: 1 note-on at velocity 0 written at velocity 1 (a MIDI note-on at 0 is a note-off)",
                        "channel 0: 1 raw event word left out (they play nothing)",
                        "channel 0: 1 parameter value beyond the controller's range, written at its end (the exact "
                        "value travels along for the import)",
                        "channel 0: 1 event after the end of its order position left out (the song never plays it)",
                        "channel 0: 1 change of parameter 1.28.3 left out: the map names no controller for it",
                        "channel 1: 1 parameter value beyond the controller's range, written at its end (the exact "
                        "value travels along for the import)",
                        "channel 2: left out, the map gives it no track (6 events)"}));
}

}  // namespace
