/*
 * Checks the reader of MIDI map texts, and the lookups and value conversion built on what it
 * reads. One test parses a good map and asks for its entries from both sides: from track to song
 * channel and back, and from controller to parameter and back. Another sends short texts through a
 * helper that hands back the first error. The last needs no text: it fills a controller by hand
 * and turns its steps into values and back.
 */
#include "contentc/MidiMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string firstError(const std::string& text) {
  MidiMap map;
  std::vector<std::string> errors;
  // An empty string means the text was accepted. A failed parse has to leave at least one error,
  // since front() has no meaning on an empty list.
  return parseMidiMap(text, "test.midimap", &map, &errors) ? "" : errors.front();
}

TEST(MidiMap, ReadsChannelsAndControllers) {
  MidiMap map;
  std::vector<std::string> errors;
  ASSERT_TRUE(parseMidiMap("# the map\n"
                           "channel 0 track 2\n"
                           "channel 9 track 3 midi-channel 10   # drums\n"
                           "channel 4 midi-channel 2 track 3\n"
                           "\n"
                           "controller 7 1.29.1 -36 0\n"
                           "controller 20 0.5.5 0 20 fine\n",
                           "test.midimap", &map, &errors))
      << errors.front();
  ASSERT_EQ(map.channels.size(), 3u);
  // MIDI channels count from 1 in the text and from 0 in the lookups: 'midi-channel 10' is found
  // as 9 and 'midi-channel 2' as 1. Tracks keep the number written.
  EXPECT_EQ(map.sourceOf(2, 0)->songChannel, 0);
  EXPECT_EQ(map.sourceOf(2, 15)->songChannel, 0);  // every MIDI channel of track 2
  EXPECT_EQ(map.sourceOf(3, 9)->songChannel, 9);
  EXPECT_EQ(map.sourceOf(3, 1)->songChannel, 4);
  EXPECT_EQ(map.sourceOf(3, 0), nullptr);
  EXPECT_EQ(map.sourceOf(1, 0), nullptr);
  EXPECT_EQ(map.destinationOf(4)->track, 3);
  EXPECT_EQ(map.destinationOf(4)->midiChannel, 1);
  EXPECT_EQ(map.destinationOf(5), nullptr);

  // The id packs the three numbers as section * 1000000 + slot * 1000 + parameter * 10: 1.29.1
  // gives 1000000 + 29000 + 10 = 1029010, and 0.5.5 gives 5000 + 50 = 5050.
  EXPECT_EQ(map.controllerOf(7)->parameterId, 1029010);
  EXPECT_EQ(map.controllerOf(39), nullptr);  // 7 is not fine: 39 is not its low half
  EXPECT_EQ(map.controllerOf(20)->parameterId, 5050);
  // Controller 20 is fine, so it also takes 20 + 32 = 52 for its low half.
  EXPECT_EQ(map.controllerOf(52)->parameterId, 5050);
  EXPECT_EQ(map.parameterOf(5050)->controller, 20);
  EXPECT_EQ(map.parameterOf(1029020), nullptr);
  EXPECT_EQ(parameterIdText(1029010), "1.29.1");
}

TEST(MidiMap, BadLinesAreNamedWithTheirReason) {
  const std::string channelForm = "write 'channel N track T' (tracks from 1), optionally followed by 'midi-channel M' (1-16)";
  const std::string controllerForm = "write 'controller CC SECTION.SLOT.PARAMETER FROM TO [fine]' (CC 0-119, with fine 0-31)";
  // A fine controller occupies two numbers, so 7 with fine collides with 39 whichever line comes
  // first. A track read without a MIDI channel takes all sixteen and collides with a second line
  // for that track.
  struct Case {
    std::string text, error;
  } cases[] = {
      {"channel 1 track 2\nchannel 1 track 3\n", "test.midimap:2: song channel 1 is already mapped on line 1"},
      {"channel 1 track 2\nchannel 2 track 2 midi-channel 3\n",
       "test.midimap:2: track 2 is already read for song channel 1 on line 1; give both lines different MIDI channels"},
      {"channel 1 track 2 midi-channel 3\nchannel 2 track 2 midi-channel 3\n",
       "test.midimap:2: track 2 is already read for song channel 1 on line 1; give both lines different MIDI channels"},
      {"channel 1 track 2 midi-channel 3\nchannel 2 track 2 midi-channel 4\n", ""},
      {"channel 256 track 2\n", "test.midimap:1: 'channel' needs a song channel 0-255"},
      {"channel 1\n", "test.midimap:1: " + channelForm},
      {"channel 1 track 0\n", "test.midimap:1: " + channelForm},
      {"channel 1 track 2 midi-channel 17\n", "test.midimap:1: " + channelForm},
      {"channel 1 track 2 midi-channel\n", "test.midimap:1: " + channelForm},
      {"controller 7 1.29.1 -36\n", "test.midimap:1: " + controllerForm},
      {"controller 120 1.29.1 0 1\n", "test.midimap:1: " + controllerForm},
      {"controller 32 1.29.1 0 1 fine\n", "test.midimap:1: " + controllerForm},
      {"controller 7 1.29 0 1\n", "test.midimap:1: " + controllerForm},
      {"controller 7 1.29.0 0 1\n", "test.midimap:1: " + controllerForm},
      {"controller 7 1.29.1 0 x\n", "test.midimap:1: " + controllerForm},
      {"controller 7 1.29.1 0 1 coarse\n", "test.midimap:1: " + controllerForm},
      {"controller 7 1.29.1 2 2\n", "test.midimap:1: the controller's range needs two different ends"},
      {"controller 7 1.29.1 0 1\ncontroller 8 1.29.1 0 1\n", "test.midimap:2: parameter 1.29.1 is already mapped on line 1"},
      {"controller 7 1.29.1 0 1 fine\ncontroller 39 1.28.1 0 1\n", "test.midimap:2: the controller is already mapped on line 1"},
      {"controller 39 1.28.1 0 1\ncontroller 7 1.29.1 0 1 fine\n", "test.midimap:2: the controller is already mapped on line 1"},
      {"track 2\n", "test.midimap:1: unknown statement 'track' (channel or controller)"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstError(c.text), c.error) << c.text;
}

// Every controller value comes back from the parameter value it stands for, and values past
// the range's ends take its end.
TEST(MidiMap, ControllerStepsAndValuesMeet) {
  for (bool fine : {false, true}) {
    MidiMapController c;
    c.fine = fine;
    c.from = 130;  // falling ranges work as rising ones do
    c.to = -7.5;
    for (int step = 0; step <= c.steps(); ++step) ASSERT_EQ(c.step(c.value(step)), step);
    EXPECT_EQ(c.value(0), 130.0f);
    EXPECT_EQ(c.value(c.steps()), -7.5f);
    // The range falls from 130, so 1000 lies beyond its start and gives step 0, while -1000 lies
    // beyond its end and gives the last step.
    EXPECT_EQ(c.step(1000.0f), 0);
    EXPECT_EQ(c.step(-1000.0f), c.steps());
  }
}

}  // namespace
