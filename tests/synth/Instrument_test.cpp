/*
 * Drives an Instrument through its queues and checks what the commands leave in its graphs,
 * settings, voices and audio. A queue call takes effect when drainCommands() runs, and
 * renderBlock() also applies what is waiting, so each test queues first, then drains or renders,
 * then inspects. The build and command tests fill a bare Instrument with create commands or
 * hand-placed probe nodes. The fixture tests use the kit's constant-source voices, whose known
 * levels let the rendered samples, the output level and the silence count be worked out by hand.
 */
#include "synth/Instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "InstrumentTestKit.h"
#include "synth/Voice.h"
#include "synth/VoiceNodes.h"

namespace {

// An exit status keeps only 8 bits, so minus eight arrives as 256 - 8 = 248.
TEST(InstrumentBuildTest, FatalTypeCodesEndTheProcessWithMinusEight) {
  // The threadsafe style runs each death test in a freshly started copy of the test program
  // instead of carrying on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    int section;
    int code;
  };
  // A code can be valid in one section and fatal in another: 4 builds the voice sum in section 1
  // but ends the process in section 0, and 0 does the reverse. Slot 5 is used throughout, so only
  // the section and code vary.
  const Case fatal[] = {{1, 0}, {1, 2}, {1, 16}, {1, 200}, {0, 4}, {0, 11}, {0, 12}, {0, 17}};
  for (const Case& c : fatal) {
    EXPECT_EXIT(
        {
          Instrument instrument;
          instrument.queueNodeCommand(createCommand(c.section, c.code, 5));
          instrument.drainCommands();
        },
        ::testing::ExitedWithCode(248), "")
        << "section " << c.section << " code " << c.code;
  }
}

// Unlike the fatal codes, these leave the process running. Code 200 shows that the section
// matters: it is fatal in section 1 and without effect in section 2.
TEST(InstrumentBuildTest, IgnoredAndPendingCodesCreateNothing) {
  Instrument instrument;
  const NodeCommand commands[] = {
      createCommand(2, 1, 3),    // no envelope at instrument level
      createCommand(2, 5, 3),    // key follow needs a voice
      createCommand(2, 12, 3),   // ignored
      createCommand(2, 3, 20),   // pitch bend is instrument level only
      createCommand(2, 250, 20),
      createCommand(2, 200, 2),
      createCommand(3, 0, 0),    // settings section
      createCommand(1, 4, 40),   // beyond the graph
  };
  for (const NodeCommand& command : commands) instrument.queueNodeCommand(command);
  instrument.drainCommands();
  // Every slot of every graph is searched, not just the requested ones, so a node built in the
  // wrong graph would be found too.
  for (Node* node : instrument.modulationGraph.slots) EXPECT_EQ(node, nullptr);
  for (Node* node : instrument.audioGraph.slots) EXPECT_EQ(node, nullptr);
  for (const auto& voice : instrument.voices) {
    for (Node* node : voice->modulationGraph.slots) EXPECT_EQ(node, nullptr);
    for (Node* node : voice->audioGraph.slots) EXPECT_EQ(node, nullptr);
  }
}

TEST(InstrumentBuildTest, CreateCommandsLandInTheirSectionsGraphs) {
  Instrument instrument;
  // Set before the create commands are drained; the new nodes must take over this rate.
  instrument.setSampleRate(22050.0f);
  instrument.queueNodeCommand(createCommand(1, 4, 0));   // voice sum
  // Modulators share section 2 and the slot picks the level: 15 belongs to the instrument's graph,
  // while 16 and 31 belong to the voices, so one command builds a node in each voice.
  instrument.queueNodeCommand(createCommand(2, 6, 16));  // velocity, per voice
  instrument.queueNodeCommand(createCommand(2, 5, 31));  // key follow, per voice
  instrument.drainCommands();

  Node* mix = instrument.audioGraph.slots[0];
  ASSERT_NE(dynamic_cast<VoiceMix*>(mix), nullptr);
  EXPECT_EQ(mix->instrument, &instrument);
  // An instrument-level node has an instrument but no voice; the per-voice nodes below point back
  // to their own voice.
  EXPECT_EQ(mix->voice, nullptr);
  EXPECT_EQ(mix->sampleRate, 22050.0f);
  ASSERT_NE(mix->outputs[0], nullptr);
  EXPECT_EQ(mix->outputs[0]->pool, nullptr);  // keeps its private buffer

  for (const auto& voice : instrument.voices) {
    auto* velocity = dynamic_cast<Velocity*>(voice->modulationGraph.slots[16]);
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->voice, voice.get());
    EXPECT_EQ(velocity->sampleRate, 22050.0f);
    ASSERT_NE(velocity->outputs[0], nullptr);
    EXPECT_NE(dynamic_cast<KeyFollow*>(voice->modulationGraph.slots[31]), nullptr);
  }
  // The single create command must build separate nodes, since each voice keeps its own modulator
  // state.
  EXPECT_NE(instrument.voices[0]->modulationGraph.slots[16], instrument.voices[1]->modulationGraph.slots[16]);
  EXPECT_TRUE(instrument.voices[0]->primary);
  EXPECT_FALSE(instrument.voices[1]->primary);
}

// An id is section * 1000000 + slot * 1000 + parameter * 10. For example, 2016030 is section 2,
// slot 16, parameter 3. The probes record the last parameter and value they received, which shows
// where each id went.
TEST(InstrumentCommandTest, ParameterIdsRouteBySectionAndSlot) {
  Instrument instrument;
  auto* instrumentModulator = static_cast<ConstantSource*>(placeNode(instrument.modulationGraph, new ConstantSource(15, 0.0f), 2));
  auto* instrumentOutput = new ConstantSource(29, 0.0f);
  instrument.audioGraph.place(instrumentOutput, 29);
  for (const auto& voice : instrument.voices) {
    placeNode(voice->modulationGraph, new ConstantSource(16, 0.0f), 2);
    voice->audioGraph.place(new ConstantSource(32, 0.0f), 32);
  }
  // Looks the probe up in the graph on each call. The cast is unchecked and relies on slots 16 and
  // 32 holding the ConstantSources placed above.
  auto voiceProbe = [&](int voice, bool modulation) {
    Voice* v = instrument.voices[voice].get();
    return static_cast<ConstantSource*>(modulation ? v->modulationGraph.slots[16] : v->audioGraph.slots[32]);
  };

  instrument.queueParameter(2016030, 0.5f);
  instrument.drainCommands();
  for (int v = 0; v < Instrument::kVoiceCount; ++v) {
    EXPECT_EQ(voiceProbe(v, true)->lastParameter, 3);
    EXPECT_EQ(voiceProbe(v, true)->lastValue, 0.5f);
  }
  // Slot 15 is the neighbour of slot 16 across the border between instrument and voice modulators;
  // its probe has received nothing yet.
  EXPECT_EQ(instrumentModulator->lastParameter, 0);

  instrument.queueParameter(2015030, 0.25f);
  instrument.drainCommands();
  EXPECT_EQ(instrumentModulator->lastParameter, 3);
  EXPECT_EQ(instrumentModulator->lastValue, 0.25f);
  // The write to slot 15 must leave the voices' earlier value in place.
  EXPECT_EQ(voiceProbe(7, true)->lastValue, 0.5f);

  instrument.queueParameter(32020, 2.0f);  // section 0: every voice audio graph
  instrument.queueParameter(1029010, 3.0f);
  instrument.queueParameter(4029010, 9.0f);  // no such section
  instrument.drainCommands();
  EXPECT_EQ(voiceProbe(31, false)->lastParameter, 2);
  EXPECT_EQ(voiceProbe(31, false)->lastValue, 2.0f);
  // Had section 4 been folded onto section 1, slot 29 would now hold 9 instead of 3.
  EXPECT_EQ(instrumentOutput->lastParameter, 1);
  EXPECT_EQ(instrumentOutput->lastValue, 3.0f);
}

// Settings are parameters of node 0 in section 3, so 3000040 is setting 4. The integer ones drop
// the fraction: 1.9 becomes 1 and 64.99 becomes 64, where rounding would give 2 and 65. The glide
// values stay floats.
TEST(InstrumentCommandTest, SettingsTruncateAndUnknownOnesAreIgnored) {
  Instrument instrument;
  const struct {
    int id;
    float value;
  } settings[] = {{3000010, 1.9f}, {3000020, 0.2f}, {3000030, 0.7f}, {3000040, 64.99f},
                  {3000050, 1.0f}, {3000060, 5.0f}, {3001010, 0.0f}};
  for (const auto& s : settings) instrument.queueParameter(s.id, s.value);
  instrument.drainCommands();
  EXPECT_EQ(instrument.playMode, 1);  // 3001010 names node 1 and is ignored
  EXPECT_EQ(instrument.glideTime, 0.2f);
  EXPECT_EQ(instrument.glideCurve, 0.7f);
  EXPECT_EQ(instrument.legatoThreshold, 64);
  EXPECT_EQ(instrument.velocityMode, 1);
}

// In a route's target id the last digit counts modulation slots from 1, so 32001 means section 0,
// slot 32, parameterModulations[0]. The source slot decides where the source is looked up: 3 and 5
// in the instrument's graph, 20 in the graph of the voice being routed.
TEST(InstrumentCommandTest, ModulationRoutesFindTheirSourceGraph) {
  Instrument instrument;
  Node* lfo = placeNode(instrument.modulationGraph, new ControlSource(3, 1.0f), 2);
  placeNode(instrument.modulationGraph, new ControlSource(5, 1.0f), 2);
  for (const auto& voice : instrument.voices) {
    placeNode(voice->modulationGraph, new ControlSource(20, 1.0f), 2);
    voice->audioGraph.place(new ConstantSource(32, 0.0f, voice.get()), 32);
  }
  auto* output = new ConstantSource(29, 0.0f);
  instrument.audioGraph.place(output, 29);

  auto route = [](int target, int source, float amount) {
    ModulationCommand command;
    command.operation = kModulationAdd;
    command.targetId = target;
    command.sourceId = source;
    command.amount = amount;
    return command;
  };
  instrument.queueModulation(route(32001, 2003000, 0.5f));    // instrument modulator → every voice
  instrument.queueModulation(route(32001, 2020000, 0.25f));   // the voice's own modulator
  instrument.queueModulation(route(1029001, 2005000, 1.0f));  // instrument modulator → instrument node
  instrument.queueModulation(route(2016001, 2005000, 1.0f));  // other target sections are ignored
  instrument.drainCommands();

  // Routes fill the entries in queue order. Entry 0 is the same shared node in every voice, while
  // entry 1 must be that voice's own node. The empty third entry shows that the route to the
  // instrument node stayed out of the voices.
  for (const auto& voice : instrument.voices) {
    const ParameterModulation& routes = voice->audioGraph.slots[32]->parameterModulations[0];
    EXPECT_EQ(routes.inputs[0].source, lfo);
    EXPECT_EQ(routes.inputs[0].amount, 0.5f);
    EXPECT_EQ(routes.inputs[1].source, voice->modulationGraph.slots[20]);
    EXPECT_EQ(routes.inputs[2].source, nullptr);
  }
  EXPECT_EQ(output->parameterModulations[0].inputs[0].source, instrument.modulationGraph.slots[5]);
}

TEST(InstrumentCommandTest, InstrumentModulatorsFeedVoiceModulators) {
  Instrument instrument;
  Node* lfo = placeNode(instrument.modulationGraph, new ControlSource(3, 1.0f), 2);
  for (const auto& voice : instrument.voices) placeNode(voice->modulationGraph, new ScalePass(18), 2);
  // Reads as section 2, slot 3, output 0 into slot 18, input 1. The source lies in the
  // instrument's graph and the target in each voice's, so one command makes a connection per
  // voice.
  instrument.queueNodeCommand(connectCommand(2, 3, 0, 18, 1));
  instrument.drainCommands();
  for (const auto& voice : instrument.voices) {
    Node* node = voice->modulationGraph.slots[18];
    EXPECT_EQ(node->inputs[1].source, lfo);
    EXPECT_TRUE(node->hasInput(1));
  }
  // One output now has a reader in every voice, and each must be counted.
  EXPECT_EQ(lfo->consumerCounts[0], Instrument::kVoiceCount);
}

TEST_F(InstrumentTest, CommandsRunInQueueOrderBeyondTheNominalCapacity) {
  // Every command writes the same setting, so the last one applied decides the result: 2999 if
  // order holds and nothing was dropped. The glide curve queued afterwards shows that the end of
  // the queue was reached.
  for (int i = 0; i < 3000; ++i) instrument.queueParameter(3000020, static_cast<float>(i));
  instrument.queueParameter(3000030, 0.125f);
  instrument.drainCommands();
  EXPECT_EQ(instrument.glideTime, 2999.0f);
  EXPECT_EQ(instrument.glideCurve, 0.125f);
  EXPECT_TRUE(instrument.commands.records.empty());
}

// The producer queues rising values while this thread drains, so a value lower than the previous
// one would reveal reordering. Whole numbers up to 20000 are exact in a float, which allows the
// equality check at the end.
TEST_F(InstrumentTest, QueueingFromAnotherThreadKeepsOrder) {
  constexpr int kCount = 20000;
  std::thread producer([this] {
    for (int i = 1; i <= kCount; ++i) instrument.queueParameter(3000020, static_cast<float>(i));
  });
  float previous = 0.0f;
  bool ordered = true;
  while (instrument.glideTime < kCount) {
    instrument.drainCommands();
    // Equal values are allowed because a drain may find nothing new; a drain may also apply many
    // commands at once and skip values in between.
    ordered = ordered && instrument.glideTime >= previous;
    previous = instrument.glideTime;
  }
  producer.join();
  EXPECT_TRUE(ordered);
  EXPECT_EQ(instrument.glideTime, static_cast<float>(kCount));
}

TEST_F(InstrumentTest, ClearGraphsEmptiesEveryGraphAndReturnsBuffers) {
  buildVoices(true);
  buildInstrumentOutput();
  // Still queued when the clear is queued behind it, so this node is created first and the clear
  // has to remove it as well.
  instrument.queueNodeCommand(createCommand(2, 6, 16));
  instrument.queueClearGraphs();
  instrument.drainCommands();
  for (Node* node : instrument.audioGraph.slots) EXPECT_EQ(node, nullptr);
  for (const auto& voice : instrument.voices) {
    for (Node* node : voice->audioGraph.slots) EXPECT_EQ(node, nullptr);
    for (Node* node : voice->modulationGraph.slots) EXPECT_EQ(node, nullptr);
  }
  // All buffers back in the pool means that no removed node kept one.
  EXPECT_EQ(instrument.pool->freeCount, instrument.pool->totalCount);
}

TEST_F(InstrumentTest, VoicesShareTheInstrumentPool) {
  buildVoices(true);
  buildInstrumentOutput();
  // Every voice chain works in place on one buffer, and all voices reuse it.
  EXPECT_EQ(instrument.pool->totalCount, 1);
  for (const auto& voice : instrument.voices) {
    // The gate in slot 8 sits between source and output, which makes the voice count as gated.
    EXPECT_TRUE(voice->gated);
    EXPECT_EQ(voice->audioGraph.slots[32]->outputs[0], instrument.voices[0]->audioGraph.slots[32]->outputs[0]);
  }
}

TEST_F(InstrumentTest, RendersTheVoiceSumThroughTheInstrumentOutput) {
  buildVoices(false, 0.5f);
  buildInstrumentOutput();
  render();
  EXPECT_EQ(block.channel[0][0], 0.0f);  // nothing plays yet
  EXPECT_FALSE(instrument.active);

  instrument.queueNoteOn(60, 100);
  instrument.queueNoteOn(64, 100);
  // Calls renderBlock() directly below, because the fixture's render() would clear this sample
  // first.
  block.channel[1][10] = 1.0f;  // the instrument adds into the block
  instrument.renderBlock(block);
  EXPECT_TRUE(instrument.active);
  // Two voices of 0.5, through the DC blocker that has just been reset.
  EXPECT_NEAR(block.channel[0][0], 1.0f, 1e-6f);
  // The 1 already there plus about 1 from the voices. The tolerance is wider than at sample 0
  // because the DC blocker has been pulling the constant down for ten frames.
  EXPECT_NEAR(block.channel[1][10], 2.0f, 1e-2f);
  EXPECT_LT(block.channel[0][255], block.channel[0][0]);  // the DC blocker pulls toward zero
  EXPECT_GT(instrument.outputLevel, 0.5f);
}

// The tail of 0.1 s is 4410 frames, or 17.2 blocks, so the instrument must stay active beyond 17
// blocks after the release. The limit of 1000 ends the loop if it never stops.
TEST_F(InstrumentTest, GoesQuietAfterItsTailAndWakesOnTheNextNote) {
  buildVoices(false);
  buildInstrumentOutput(0.1f);  // 0.1 s of ring-out after the voices
  instrument.queueNoteOn(60, 100);
  render();
  instrument.queueNoteOff(60);
  int blocks = 0;
  while (instrument.active && blocks < 1000) {
    render();
    ++blocks;
  }
  EXPECT_FALSE(instrument.active);
  // At least the tail: 0.1 s is more than 17 blocks of 256 frames.
  EXPECT_GT(blocks, 17);
  EXPECT_LT(blocks, 40);

  // render() clears the block and an inactive instrument adds nothing, so the sample stays zero.
  render();
  EXPECT_EQ(block.channel[0][0], 0.0f);
  instrument.queueNoteOn(62, 100);
  render();
  EXPECT_TRUE(instrument.active);
  EXPECT_NE(block.channel[0][0], 0.0f);
}

TEST_F(InstrumentTest, LevelFollowerAndSilenceCountDecideWhenItStops) {
  // A quiet voice: the first block after the release still lies above the threshold.
  buildVoices(false, 0.1f);
  buildInstrumentOutput(0.1f);
  instrument.queueNoteOn(60, 100);
  render();
  // The follower reads the mono sum of the block that went out.
  double level = 0.0;
  for (int j = 0; j < 256; ++j) {
    const double x = std::fabs(0.7071059942245483 * (double(block.channel[0][j]) + block.channel[1][j]));
    // A one-pole follower run per frame from zero, moving 2.5 % of the remaining distance each
    // time.
    level += (x - level) * 0.025;
  }
  EXPECT_NEAR(instrument.outputLevel, level, 1e-5);
  EXPECT_EQ(instrument.silenceTime, 0.0f);

  // After the release the block is silent; the level falls by 0.975 per frame. Blocks
  // count as silent once it is at or below 5e-5, and the instrument stops on the first
  // silent block that takes the silence past the 0.1 s tail.
  instrument.queueNoteOff(60);
  const double dt = 256.0 / 44100.0;
  std::vector<double> silence;
  // Predicts silenceTime after each block: zero while the level is above the threshold, then
  // growing by one block length. A block keeps only 0.975^256, about 0.15 %, of the level.
  // Seventeen silent blocks last 0.0987 s and eighteen 0.1045 s, so the eighteenth passes the
  // tail.
  do {
    for (int j = 0; j < 256; ++j) level -= level * 0.025;
    silence.push_back(level > 5e-5 ? 0.0 : (silence.empty() ? 0.0 : silence.back()) + dt);
  } while (!(silence.back() > 0.1));
  size_t blocks = 0;
  while (instrument.active && blocks < 100) {
    render();
    // Guards the index below and fails the test if the instrument outlives the prediction.
    ASSERT_LT(blocks, silence.size());
    EXPECT_NEAR(instrument.silenceTime, silence[blocks], 1e-5) << blocks;
    ++blocks;
  }
  EXPECT_EQ(blocks, silence.size());
}

TEST_F(InstrumentTest, ControllersMoveTowardTheirTargetsAtLimitedSpeed) {
  buildVoices(false);
  buildInstrumentOutput();
  instrument.queueNoteOn(60, 100);
  instrument.queuePitchBend(1.0f);
  instrument.queueModWheel(0.001f);
  render();
  // The most a controller may move in one block, about 0.052.
  const float m = 9.0f * 256.0f / 44100.0f;
  EXPECT_FLOAT_EQ(instrument.pitchBend, m);  // limited to 9 units per second
  // So near its target the wheel stays under the limit and covers a share of the distance instead:
  // 2.5 * m is about 0.13, giving a step of roughly 0.00013.
  EXPECT_FLOAT_EQ(instrument.modWheel, 0.001f * m * 2.5f);
  EXPECT_EQ(instrument.pitchBendTarget, 1.0f);
}

}  // namespace
