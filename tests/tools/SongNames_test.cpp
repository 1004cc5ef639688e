/*
 * Pins how song names and numbers convert into each other, for notes, node types and parameters.
 * Failure looks different in each conversion, and the tests fix all three: -1 for a note, a null
 * pointer for a type, 0 for a parameter. Type lookups come first, since their pointers are what
 * the parameter functions take.
 */
#include "contentc/SongNames.h"

#include <gtest/gtest.h>

namespace {

TEST(SongNames, NoteNamesReadBackAsTheirNumbers) {
  for (int note = 0; note < 128; ++note) EXPECT_EQ(parseSongNote(songNoteName(note)), note) << songNoteName(note);
  EXPECT_EQ(songNoteName(60), "C-4");
  EXPECT_EQ(songNoteName(61), "C#4");
  // Note 60 is 5 * 12 and reads as octave 4, so the octave is note / 12 - 1; note 11 would land in
  // octave -1 and is written as a plain number.
  EXPECT_EQ(songNoteName(11), "11");
  for (const char* bad : {"", "H-4", "C4", "C-", "c-4", "C-4x", "4x"}) EXPECT_EQ(parseSongNote(bad), -1) << bad;
}

TEST(SongNames, TypesDependOnSectionAndSlot) {
  // A code needs its section to mean anything: 5 is Mixer1 in section 0 but KeyFollow in section
  // 2.
  struct Case {
    int section, index;
    const char* name;
    int code;  // -1: the slot cannot hold the type
  } cases[] = {
      {0, 0, "Oscillator", 0},  {1, 0, "Oscillator", -1}, {1, 0, "VoiceMix", 4},    {0, 0, "VoiceMix", -1},
      {1, 29, "Reverb", 12},    {0, 5, "Reverb", -1},     {0, 3, "Mixer1", 5},      {1, 3, "Mixer", 3},
      {2, 15, "PitchBend", 3},  {2, 16, "PitchBend", -1}, {2, 16, "Envelope", 1},   {2, 15, "Envelope", -1},
      {2, 20, "KeyFollow", 5},  {2, 3, "LFO", 0},         {2, 31, "Offset", 11},    {3, 0, "Oscillator", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " in section " << c.section << " slot " << c.index);
    const SongNodeType* type = findSongNodeType(c.section, c.index, c.name);
    if (c.code < 0) {
      EXPECT_EQ(type, nullptr);
    } else {
      ASSERT_NE(type, nullptr);
      EXPECT_EQ(type->code, c.code);
      // Compares addresses: both lookups must return the same entry, not an equal copy.
      EXPECT_EQ(songNodeTypeByCode(c.section, c.index, c.code), type);
    }
  }
}

TEST(SongNames, ParametersByNameOrNumber) {
  const SongNodeType* wavetable = findSongNodeType(0, 1, "WavetableOscillator");
  ASSERT_NE(wavetable, nullptr);
  EXPECT_EQ(songParameterNumber(wavetable, "profile"), 8);
  EXPECT_EQ(songParameterNumber(wavetable, "stretch"), 16);
  EXPECT_EQ(songParameterNumber(wavetable, "stage0Op"), 17);
  EXPECT_EQ(songParameterNumber(wavetable, "stage6Z"), 44);
  EXPECT_EQ(songParameterNumber(wavetable, "p45"), 45);
  EXPECT_EQ(songParameterName(wavetable, 45), "p45");
  const SongNodeType* filter = findSongNodeType(1, 4, "Filter");
  EXPECT_EQ(songParameterNumber(filter, "cutoff"), 3);
  // 0 doubles as the failure result, so p0 cannot name a parameter.
  EXPECT_EQ(songParameterNumber(filter, "p0"), 0);
  EXPECT_EQ(songParameterNumber(filter, "p3x"), 0);
  EXPECT_EQ(songParameterNumber(nullptr, "cutoff"), 0);
  EXPECT_EQ(songParameterNumber(&songSettingsType(), "velocityMode"), 5);
}

}  // namespace
