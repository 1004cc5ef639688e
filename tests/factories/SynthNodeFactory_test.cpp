/*
 * Checks which node class the factory builds for a type code in a given column, and with how many
 * inputs. The helper builds one node in a fresh instrument and answers whether the class fits,
 * while wrong fields are reported from inside it.
 */
#include "synth/SynthNodeFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "synth/Envelopes.h"
#include "synth/Instrument.h"
#include "synth/Oscillator.h"
#include "synth/Voice.h"
#include "synth/fx/Mixer.h"
#include "synth/fx/StereoNodes.h"

namespace {

template <typename T>
bool makes(NodeColumn column, int code, int expectedInputs) {
  Instrument instrument;
  // A voice column gets the instrument's first voice; for another column the node must report a
  // null voice.
  Voice* voice = column == kColumnVoiceAudio || column == kColumnVoiceModulator ? instrument.voices[0].get() : nullptr;
  std::unique_ptr<Node> node(createSynthNode(column, &instrument, voice, 5, 0, code));
  // A null or differently typed node ends here, before its fields are read.
  if (!dynamic_cast<T*>(node.get())) return false;
  EXPECT_EQ(node->typeCode, code);
  EXPECT_EQ(node->voice, voice);
  EXPECT_EQ(node->inputCount, expectedInputs);
  return true;
}

TEST(SynthNodeFactoryTest, CodesMakeTheirClassesInEachColumn) {
  EXPECT_TRUE(makes<Oscillator>(kColumnVoiceAudio, 0, 0));
  EXPECT_TRUE(makes<ASDRGain>(kColumnVoiceAudio, 2, 1));
  EXPECT_TRUE(makes<Envelope>(kColumnVoiceModulator, 1, 0));
  EXPECT_TRUE(makes<Mixer>(kColumnVoiceAudio, 3, 4));
  EXPECT_TRUE(makes<Mixer>(kColumnVoiceAudio, 5, 1));
  EXPECT_TRUE(makes<Mixer>(kColumnInstrumentAudio, 3, 4));
  EXPECT_TRUE(makes<Mixer>(kColumnInstrumentAudio, 5, 1));
  for (NodeColumn column : {kColumnVoiceAudio, kColumnInstrumentAudio}) {
    EXPECT_TRUE(makes<Pan>(column, 6, 1));
    EXPECT_TRUE(makes<StereoSplit>(column, 7, 1));
    EXPECT_TRUE(makes<StereoWidth>(column, 8, 1));
    EXPECT_TRUE(makes<CrossFade>(column, 9, 2));
  }
}

}  // namespace
