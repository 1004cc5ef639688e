/*
 * Builds MIDI files in memory, imports them through a map and checks the resulting song, the
 * report of everything changed or left out, and the refusals. Most tests go through one helper
 * that parses the map, runs the import with or without a template song, and compiles the result
 * again from its dumped source. Song events are compared as short strings. With 96 ticks a quarter
 * note a row is 24 ticks, which is the key to nearly every number here.
 */
#include "contentc/MidiImport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contentc/MidiExport.h"
#include "contentc/SongChannelEvents.h"
#include "contentc/TextFile.h"

namespace {

// The kind is not set, so these events rely on MidiEvent's default being a channel message. The
// status carries the MIDI channel counted from 0, while map text counts from 1: channel 1 here is
// "midi-channel 2" there.
MidiEvent message(int64_t tick, int status, int data1, int data2 = 0) {
  MidiEvent e;
  e.tick = tick;
  e.status = static_cast<uint8_t>(status);
  e.data1 = static_cast<uint8_t>(data1);
  e.data2 = static_cast<uint8_t>(data2);
  return e;
}
MidiEvent on(int64_t tick, int note, int velocity = 100, int channel = 0) { return message(tick, 0x90 | channel, note, velocity); }
MidiEvent off(int64_t tick, int note, int channel = 0) { return message(tick, 0x80 | channel, note, 0); }
MidiEvent cc(int64_t tick, int controller, int value, int channel = 0) { return message(tick, 0xB0 | channel, controller, value); }
MidiEvent metaEvent(int64_t tick, uint8_t type, std::vector<uint8_t> data) {
  MidiEvent e;
  e.tick = tick;
  e.kind = MidiEvent::Meta;
  e.status = type;
  e.data = std::move(data);
  return e;
}
// A tempo is microseconds per quarter note in three bytes, high byte first, so values above
// 0xFFFFFF do not fit. 434783 becomes 06 A2 5F, and 60000000 / 434783 is 138 BPM.
MidiEvent tempo(int64_t tick, uint32_t microseconds) {
  return metaEvent(tick, kMidiTempo, {static_cast<uint8_t>(microseconds >> 16), static_cast<uint8_t>(microseconds >> 8),
                                      static_cast<uint8_t>(microseconds)});
}

// A file at 96 ticks a quarter note (24 a row): a tempo track at 138 BPM, then these tracks.
MidiFile midiFile(std::vector<std::vector<MidiEvent>> tracks) {
  MidiFile file;
  file.ticksPerQuarter = 96;
  // The tempo track is the file's track 1, so the first list given is track 2 in maps and reports.
  // End ticks stay 0, and the lengths the tests expect follow from the events.
  file.tracks.push_back({{tempo(0, 434783)}, 0});
  for (auto& events : tracks) file.tracks.push_back({std::move(events), 0});
  return file;
}

// A set top bit marks a parameter change, with the id in the lower 31 bits. Otherwise the word
// holds kind, note and velocity in its three low bytes: 0x00903C64 prints as "on 60:100". Any kind
// but 0x90 prints as a note-off.
std::string eventText(const SongChannelEvent& e) {
  char text[64];
  int kind = e.word >> 16 & 0xFF, note = e.word >> 8 & 0xFF;
  if (e.word & 0x80000000u) {
    float value;
    // The value field holds a float's bit pattern, so the bytes are copied; a plain conversion
    // would change the number.
    std::memcpy(&value, &e.value, sizeof value);
    std::snprintf(text, sizeof text, "%lld set %s=%g", static_cast<long long>(e.row),
                  parameterIdText(static_cast<int>(e.word & 0x7FFFFFFF)).c_str(), value);
  } else if (kind == 0x90) {
    std::snprintf(text, sizeof text, "%lld on %d:%d", static_cast<long long>(e.row), note, e.word & 0xFF);
  } else {
    std::snprintf(text, sizeof text, "%lld off %d", static_cast<long long>(e.row), note);
  }
  return text;
}

// What one import returned. The song is meaningful only when ok is true; a refusal leaves its
// reason in error.
struct Import {
  bool ok = false;
  CompiledSong song;
  std::vector<std::string> report;
  std::string error;

  std::vector<std::string> events(int channel) const {
    std::vector<std::string> out;
    for (const SongChannelEvent& e : songChannelEvents(song.packed(), channel)) out.push_back(eventText(e));
    return out;
  }
  // A line must match completely, but its place in the report does not matter. Tests that care
  // about order or extra lines compare the whole report instead.
  bool said(const std::string& line) const {
    for (const std::string& r : report)
      if (r == line) return true;
    return false;
  }
};

CompiledSong compiled(const std::string& text) {
  CompiledSong song;
  std::vector<std::string> errors;
  // The function returns a value, so it cannot use ASSERT, which returns without one. The message
  // is evaluated only on failure, so front() is not called on an empty list after a success.
  EXPECT_TRUE(compileSong(text, "template.song", song, errors)) << errors.front();
  return song;
}

Import imported(const MidiFile& file, const std::string& mapText, const CompiledSong* templateSong = nullptr) {
  Import result;
  MidiMap map;
  std::vector<std::string> errors;
  EXPECT_TRUE(parseMidiMap(mapText, "test.midimap", &map, &errors)) << errors.front();
  // This stays in scope for the whole import because its address is passed below; without a
  // template the import gets a null pointer instead.
  PackedSong packed = templateSong ? templateSong->packed() : PackedSong{};
  result.ok = importMidiSong(file, map, templateSong ? &packed : nullptr, &result.song, &result.report, &result.error);
  if (result.ok) {
    // What the import makes always compiles as song source.
    CompiledSong again;
    EXPECT_TRUE(compileSong(dumpSong(result.song.packed()), "imported.song", again, errors)) << errors.front();
  }
  return result;
}

TEST(MidiImport, NotesGoToTheNearestRowAndTheMovesAreSaid) {
  Import song = imported(midiFile({{on(0, 60), off(48, 60),                   // on the grid: rows 0 and 2
                                    on(59, 62, 90), off(73, 62),              // 11 and 1 ticks off
                                    on(96, 64), off(100, 64), on(120, 64, 7),  // shorter than a row
                                    off(144, 64)}}),
                         "channel 0 track 2\n");
  ASSERT_TRUE(song.ok) << song.error;
  // Ticks 59, 73 and 100 are the three off the grid, and 59 is furthest, 11 from row 2 at tick 48.
  // The note-off at 100 would round to row 4, where its note starts, so it moves to row 5. There
  // it has to come before the new note-on of the same pitch, or it would end that note at once.
  EXPECT_EQ(song.events(0), (std::vector<std::string>{"0 on 60:100", "2 off 60", "2 on 62:90", "3 off 62", "4 on 64:100",
                                                      "5 off 64", "5 on 64:7", "6 off 64"}));
  EXPECT_EQ(song.song.tempo, 138);
  // The last event is on row 6, so rows 0 to 6 make seven.
  EXPECT_EQ(song.song.rowsPerPosition, (std::vector<uint16_t>{7}));
  EXPECT_EQ(song.song.masterGain, 1.0f);
  EXPECT_EQ(song.song.sectionCounts, (std::vector<uint8_t>{0, 0, 0, 0}));  // no template, no instrument
  EXPECT_EQ(song.report, (std::vector<std::string>{
                             "3 note events and 0 controller changes off the sixteenth-note grid moved to the nearest "
                             "row, by up to 11 ticks of 96 a quarter note (track 2 at bar 1 beat 1)",
                             "1 note shorter than a row lasts one row"}));
}

TEST(MidiImport, TheTempoIsTheFilesOneWholeTempo) {
  // A bpm of 0 marks a file that must be refused; then said is the error. Otherwise it is the only
  // report line, or empty for no report. The change at tick 384 is four quarter notes in, which is
  // bar 2 beat 1.
  struct Case {
    std::vector<MidiEvent> tempi;
    int bpm;
    std::string said;  // a report line or the error
  } cases[] = {
      {{tempo(0, 434783)}, 138, ""},
      {{tempo(0, 500000), tempo(960, 500000)}, 120, ""},
      {{}, 120, "the file sets no tempo: the song plays at 120 BPM, the MIDI default"},
      {{tempo(0, 436047)}, 138, "the tempo 137.600 BPM is rounded to 138 BPM, a song's tempo being a whole number"},
      {{tempo(0, 500000), tempo(384, 434783)}, 0,
       "the tempo changes at bar 2 beat 1 (120.00 to 138.00 BPM); a song has one tempo: remove the change, or import "
       "the parts before and after it as songs of their own"},
      {{tempo(0, 10000)}, 0, "the tempo 6000.000000 BPM is outside the 1-1000 BPM a song can play"},
  };
  for (const Case& c : cases) {
    MidiFile file = midiFile({{on(0, 60), off(24, 60)}});
    // Replaces the 138 BPM that midiFile put there, so an empty list really means no tempo.
    file.tracks[0].events = c.tempi;
    Import song = imported(file, "channel 0 track 2\n");
    if (c.bpm == 0) {
      EXPECT_FALSE(song.ok);
      EXPECT_EQ(song.error, c.said);
      continue;
    }
    ASSERT_TRUE(song.ok) << song.error;
    EXPECT_EQ(song.song.tempo, c.bpm);
    EXPECT_EQ(song.report, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
  }
}

// Controllers become parameter changes over the map's range. This program's own export adds
// each value exactly, which stands while the controller keeps the value it was written with.
TEST(MidiImport, ControllersBecomeParameterChanges) {
  // "fine" pairs controller 20 with 52, which is 32 higher and carries the low seven bits, giving
  // 16383 steps over 0 to 136. At tick 48 the pair reads 64 * 128 = 8192, the nearest step to 68,
  // so the exact 68 stands. At tick 96 it reads 1, far from what 90 would give, so the exact value
  // is dropped and the controllers count.
  const std::string map = "channel 0 track 2\ncontroller 7 1.29.1 -36 0\ncontroller 20 1.28.3 0 136 fine\n";
  Import song = imported(midiFile({{cc(0, 7, 127), cc(10, 7, 0),  // one row: the last is what sounds
                                    exactValueEvent(48, 0, 1028030, 68.0f), cc(48, 20, 64), cc(48, 52, 0),
                                    exactValueEvent(96, 0, 1028030, 90.0f), cc(96, 20, 0), cc(96, 52, 1),  // edited
                                    cc(120, 52, 5),  // the low half alone
                                    cc(144, 1, 30), message(144, 0xE0, 0, 70), message(150, 0xE0, 0, 60),
                                    message(168, 0xC0, 4)}}),
                         map);
  ASSERT_TRUE(song.ok) << song.error;
  char lowHalf[48], edited[48];
  std::snprintf(edited, sizeof edited, "4 set 1.28.3=%g", static_cast<float>(136.0 / 16383));
  // The high half stays 0 from tick 96, so a low half of 5 alone means step 5.
  std::snprintf(lowHalf, sizeof lowHalf, "5 set 1.28.3=%g", static_cast<float>(136.0 * 5 / 16383));
  // Controller 7 at ticks 0 and 10 falls in row 0 both times; the later value 0 is the low end,
  // -36.
  EXPECT_EQ(song.events(0), (std::vector<std::string>{"0 set 1.29.1=-36", "2 set 1.28.3=68", edited, lowHalf}));
  EXPECT_TRUE(song.said("1 controller change dropped for a later change of the same parameter in the same row (only "
                        "the last is heard)"));
  EXPECT_TRUE(song.said("4 parameter changes (1 with the exact values this program exported, 3 from controller steps)"));
  EXPECT_TRUE(song.said("1 controller 1 change left out: the song has no place for it that the map names"));
  EXPECT_TRUE(song.said("2 pitch bends left out: the song has no place for them that the map names"));
  EXPECT_TRUE(song.said("1 program change left out: the song has no place for it that the map names"));
}

TEST(MidiImport, TheMapChoosesTracksAndMidiChannels) {
  MidiFile file = midiFile({{on(0, 36, 100, 0), on(0, 38, 100, 1), on(0, 40, 100, 2), off(24, 36, 0)},
                            {metaEvent(0, kMidiTrackName, {'S', 't', 'r'}), on(0, 60), off(240, 60)}});
  // The map lines are not in channel order, and both read one track, so only the MIDI channel can
  // tell the notes apart. Track 9 does not exist in this file of three tracks.
  Import song = imported(file, "channel 1 track 2 midi-channel 1\nchannel 0 track 2 midi-channel 2\n"
                               "channel 2 track 9\n");
  ASSERT_TRUE(song.ok) << song.error;
  EXPECT_EQ(song.events(1), (std::vector<std::string>{"0 on 36:100", "1 off 36"}));
  // This note has no note-off in the file, and the import does not add one.
  EXPECT_EQ(song.events(0), (std::vector<std::string>{"0 on 38:100"}));
  EXPECT_TRUE(song.events(2).empty());
  // The track name is used as the label and is not counted among the 2 messages left out. A
  // missing track is reported but does not stop the import.
  EXPECT_EQ(song.report, (std::vector<std::string>{
                             "the map reads track 9 for song channel 2, but the file has 3 tracks",
                             "track 2, MIDI channel 3: 1 message left out, the map takes no song channel from there",
                             "track 3 (Str), MIDI channel 1: 2 messages left out, the map takes no song channel from there"}));
  // The song lasts to its last event: the unmapped note-off at row 10 does not count.
  EXPECT_EQ(song.song.rowsPerPosition, (std::vector<uint16_t>{2}));
}

TEST(MidiImport, TheTemplateGivesInstrumentsAndPositions) {
  std::string text;
  ASSERT_TRUE(readTextFile(SILLOW_TEST_DATA_DIR "/songs/two-channels.song", &text));
  CompiledSong base = compiled(text);
  // The ticks below are built on this layout: 16 rows are 384 ticks, so the second bass bar starts
  // exactly at position 1.
  ASSERT_EQ(base.rowsPerPosition, (std::vector<uint16_t>{16, 16}));
  const std::string map = "channel 0 track 2\nchannel 1 track 3\n";
  // Channel 1 plays the same bar in both positions: one pattern serves both.
  std::vector<MidiEvent> bass = {on(0, 36), off(96, 36), on(384, 36), off(480, 36)};

  Import song = imported(midiFile({{on(0, 60), off(24, 60)}, bass}), map, &base);
  ASSERT_TRUE(song.ok) << song.error;
  // Everything but the music has to come from the template unchanged.
  EXPECT_EQ(song.song.rowsPerPosition, base.rowsPerPosition);
  EXPECT_EQ(song.song.masterGain, base.masterGain);
  EXPECT_EQ(song.song.sectionCounts, base.sectionCounts);
  EXPECT_EQ(song.song.nodeRecords, base.nodeRecords);
  EXPECT_EQ(song.song.connectionRecords, base.connectionRecords);
  EXPECT_EQ(song.song.parameterValues, base.parameterValues);
  EXPECT_EQ(song.song.modulationRoutes.size(), base.modulationRoutes.size());
  // The order lists channel 0's positions first, then channel 1's. Channel 0 plays pattern 1 and
  // then 0, which is silence; channel 1 names pattern 2 twice.
  EXPECT_EQ(song.song.orderData, (std::vector<uint8_t>{1, 0, 2, 2}));
  EXPECT_EQ(song.events(1), (std::vector<std::string>{"0 on 36:100", "4 off 36", "16 on 36:100", "20 off 36"}));
  EXPECT_TRUE(song.report.empty());

  // Music past the template's end gets positions of its own.
  Import longer = imported(midiFile({{on(0, 60), off(24 * 40, 60)}, bass}), map, &base);
  ASSERT_TRUE(longer.ok) << longer.error;
  // The note-off at tick 960 is on row 40, so 41 rows are needed: 16 + 16 + 9.
  EXPECT_EQ(longer.song.rowsPerPosition, (std::vector<uint16_t>{16, 16, 9}));
  EXPECT_EQ(longer.report, (std::vector<std::string>{"the music runs past the template's positions: 1 position "
                                                     "added, the last of 9 rows"}));

  // A value the template's node cannot take goes to the nearest end of its range: slot 29 of
  // channel 0 is a Pan, whose position lies within 0 to 1.
  Import panned = imported(midiFile({{cc(0, 7, 0), cc(24, 7, 127), cc(48, 7, 100)}}),
                           map + "controller 7 1.29.1 -1 1\n", &base);
  ASSERT_TRUE(panned.ok) << panned.error;
  char inside[48];
  std::snprintf(inside, sizeof inside, "2 set 1.29.1=%g", static_cast<float>(-1 + 2.0 * 100 / 127));
  // The map turns 0 into -1, which is raised to 0. The value 127 gives 1, just inside the range,
  // and 100 gives 0.575, so only one change is reported as moved.
  EXPECT_EQ(panned.events(0), (std::vector<std::string>{"0 set 1.29.1=0", "1 set 1.29.1=1", inside}));
  EXPECT_TRUE(panned.said("channel 0: 1 change of parameter 1.29.1 moved into its range (position of Pan must be "
                          "between 0 and 1)"))
      << panned.report.front();

  // With a template the set of channels is fixed: a map line beyond it refuses the import and does
  // not add a channel.
  Import wider = imported(midiFile({{on(0, 60)}}), "channel 2 track 2\n", &base);
  EXPECT_FALSE(wider.ok);
  EXPECT_EQ(wider.error, "the map takes song channel 2, but the template has 2 channels (0-1)");
}

TEST(MidiImport, WhatTheInstrumentCannotPlayAsWrittenIsSaid) {
  // All 33 pitches, 40 to 72, are still held when 40 starts again at tick 200. That rounds to row
  // 8, bar 1 beat 3, and counts as a 34th held note. The starts off the grid add report lines of
  // their own, so the checks below look for single lines.
  std::vector<MidiEvent> chord;
  for (int n = 0; n < 33; ++n) chord.push_back(on(n, 40 + n));  // 33 notes at once, the last on beat 2
  chord.push_back(on(200, 40));                                   // again while held
  chord.push_back(message(220, 0x80, 40, 40));                    // with a release velocity
  Import song = imported(midiFile({chord}), "channel 0 track 2\n");
  ASSERT_TRUE(song.ok) << song.error;
  EXPECT_TRUE(song.said("channel 0 holds up to 34 notes at once (bar 1 beat 3); its instrument has 32 voices, the "
                        "longest-held give way"));
  EXPECT_TRUE(song.said("channel 0: 1 note starts again while still held; the voice restarts and the first note-off "
                        "ends it"));
  EXPECT_TRUE(song.said("1 note-off velocity dropped: a song's note-off has none"));
}

TEST(MidiImport, MusicBeyondWhatASongHoldsIsRefused) {
  // 99 positions of 256 rows hold 25344 rows, numbered from 0. A note on row 25344 needs one more,
  // and 25344 / 16 = 1584 full bars come before it.
  Import tooLong = imported(midiFile({{on(24 * 256 * 99, 60)}}), "channel 0 track 2\n");
  EXPECT_FALSE(tooLong.ok);
  EXPECT_EQ(tooLong.error, "the music lasts 25345 rows (to bar 1585 beat 1), more than the 99 order positions a song holds");

  // 22785 rows (to the note) at 4 BPM, each of 165375 frames: 3.8 billion frames.
  MidiFile slow = midiFile({{on(24 * 256 * 89, 60)}});
  // 15000000 microseconds a quarter note is 4 BPM and still fits the three tempo bytes. The 22785
  // rows take only 90 positions, so the length check passes and the frame count is what refuses
  // the song: 22785 * 165375 = 3768069375, plus 441000 for the tail.
  slow.tracks[0].events = {tempo(0, 15000000)};
  Import tooSlow = imported(slow, "channel 0 track 2\n");
  EXPECT_FALSE(tooSlow.ok);
  EXPECT_EQ(tooSlow.error, "the music lasts 3768510375 frames at 4 BPM with the song's 10 s tail, more than the "
                           "2147483647 a song's frame counter holds");

  // 3 channels x 90 positions, each playing a bar of its own: more patterns than order entries can name.
  std::vector<std::vector<MidiEvent>> tracks(3);
  // The running number t * 90 + p goes from 0 to 269 and is split into note and velocity, so no
  // two bars are alike and no pattern can be shared. That makes 270 patterns against the 255
  // allowed, while 90 positions stay within the 99.
  for (int t = 0; t < 3; ++t)
    for (int p = 0; p < 90; ++p) tracks[t].push_back(on(24 * 256 * p, (t * 90 + p) % 128, 1 + (t * 90 + p) / 128));
  Import tooMany = imported(midiFile(tracks), "channel 0 track 2\nchannel 1 track 3\nchannel 2 track 4\n");
  EXPECT_FALSE(tooMany.ok);
  EXPECT_EQ(tooMany.error, "the music needs more than 255 different patterns (one per channel and order position), "
                           "more than a song holds");
}

}  // namespace
