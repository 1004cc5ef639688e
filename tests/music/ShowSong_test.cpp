/*
 * Compiles content/show.song and checks that its instruments use a fixed list of node types. A
 * helper walks the flat node records and gathers type names into a set, which the test then
 * searches for each expected name.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "contentc/SongNames.h"
#include "contentc/TextFile.h"
#include "music/SongTestSupport.h"

namespace {

// The node types that the soundtrack's instruments create, walked from the compiled
// records; an LFO is named by its level, since the song needs both.
std::set<std::string> nodeTypesOfTheShowSong() {
  std::string text;
  // EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(readTextFile(SILLOW_SOURCE_DIR "/content/show.song", &text));
  CompiledSong song;
  std::vector<std::string> errors;
  EXPECT_TRUE(compileSong(text, "show.song", song, errors));
  std::set<std::string> types;
  size_t record = 0;
  for (int channel = 0; channel < song.channelCount; ++channel) {
    for (int section = 0; section < kSongSectionCount; ++section) {
      for (int n = 0; n < song.sectionCounts[channel * kSongSectionCount + section]; ++n) {
        int index = song.nodeRecords[record], code = song.nodeRecords[record + 1];
        // Step before the skip below, so that records without a type still move the walk on.
        record += section == 2 ? 5 : 4;
        const SongNodeType* type = section < 3 ? songNodeTypeByCode(section, index, code) : nullptr;
        if (!type) continue;
        std::string name = type->name;
        // Index 3 gives "LFO (instrument)", index 16 "LFO (voice)".
        if (name == "LFO") name += index < 16 ? " (instrument)" : " (voice)";
        types.insert(name);
      }
    }
  }
  // A wrong record size would end the walk short of the array's end or past it.
  EXPECT_EQ(record, song.nodeRecords.size());
  return types;
}

TEST(ShowSong, UsesEveryNodeClassOfTheSynthesizer) {
  const std::set<std::string> expected = {
      "Oscillator", "WavetableOscillator", "Filter", "ASDRGain", "Envelope", "LFO (voice)",
      "LFO (instrument)", "SampleAndHold", "Mix", "Mul", "Shape", "Gain", "Offset", "Velocity",
      "KeyFollow", "VoiceMix", "Mixer", "Mixer1", "Pan", "CrossFade", "StereoWidth", "StereoSplit",
      "Distortion", "AmplitudeModulation", "Equalizer", "Delay", "Chorus", "Reverb"};
  std::set<std::string> used = nodeTypesOfTheShowSong();
  // Checks one way only: a used type absent from the list does not fail.
  for (const std::string& name : expected) EXPECT_TRUE(used.count(name)) << name << " is not used by content/show.song";
}

}  // namespace
