#include "synth/Voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "InstrumentTestKit.h"
#include "PatchTestKit.h"
#include "synth/VoiceNodes.h"

namespace {

using NoteTest = InstrumentTest;

TEST_F(NoteTest, PolyphonicNotesTakeTheLowestFreeVoice) {
  buildVoices(true);
  buildInstrumentOutput();
  instrument.queueNoteOn(60, 100);
  instrument.queueNoteOn(62, 100);
  render();
  EXPECT_EQ(instrument.voices[0]->note, 60);
  EXPECT_EQ(instrument.voices[1]->note, 62);
  EXPECT_EQ(instrument.lastVoice, instrument.voices[1].get());
  EXPECT_FALSE(instrument.voices[2]->isActive());

  // A released voice sounds until its envelope says otherwise, then it is free again.
  instrument.queueNoteOff(60);
  render();
  EXPECT_FALSE(instrument.voices[0]->held);
  EXPECT_FALSE(instrument.voices[0]->isActive());
  EXPECT_EQ(instrument.lastVoice, instrument.voices[1].get());  // still holds the top of the stack
  instrument.queueNoteOn(64, 100);
  render();
  EXPECT_EQ(voiceIndex(instrument.lastVoice), 0);
  EXPECT_FALSE(instrument.tailPending);
}

TEST_F(NoteTest, RetriggeringASoundingNoteReusesItsVoiceAndFadesTheOldBlock) {
  buildVoices(true);
  buildInstrumentOutput();
  instrument.queueNoteOn(60, 100);
  render();
  instrument.queueNoteOn(60, 90);
  instrument.drainCommands();

  EXPECT_EQ(instrument.lastVoice, instrument.voices[0].get());
  EXPECT_EQ(instrument.voices[0]->velocity, 90);
  EXPECT_FALSE(instrument.voices[1]->isActive());
  ASSERT_TRUE(instrument.tailPending);
  const SignalBuffer& tail = *instrument.tailBuffer;
  EXPECT_GT(tail.channel[0][0], 0.5f);
  for (int j = 1; j < 256; ++j) ASSERT_LT(tail.channel[0][j], tail.channel[0][j - 1]) << j;
  EXPECT_EQ(tail.channel[0][255], 0.0f);
  EXPECT_EQ(tail.channel[1][255], 0.0f);

  // The next block carries the faded tail on top of the new note.
  render();
  EXPECT_FALSE(instrument.tailPending);
  EXPECT_GT(block.channel[0][0], 1.5f);
  EXPECT_LT(block.channel[0][250], 1.1f);
}

TEST_F(NoteTest, WithEveryVoiceBusyTheLongestRunningOneIsStolen) {
  buildVoices(false);
  buildInstrumentOutput();
  // These notes fill the voices in index order, so voices 0 and 1 have run longest and are the
  // ones stolen below.
  for (int i = 0; i < Instrument::kVoiceCount; ++i) instrument.queueNoteOn(40 + i, 100);
  render();
  for (int i = 0; i < Instrument::kVoiceCount; ++i) EXPECT_EQ(instrument.voices[i]->note, 40 + i);

  instrument.queueNoteOn(45, 100);  // already playing: same voice
  instrument.queueNoteOn(80, 100);
  instrument.queueNoteOn(81, 100);
  instrument.drainCommands();
  EXPECT_EQ(instrument.voices[5]->velocity, 100);
  EXPECT_EQ(instrument.voices[5]->note, 45);
  EXPECT_EQ(instrument.voices[0]->note, 80);
  EXPECT_EQ(instrument.voices[1]->note, 81);
  EXPECT_TRUE(instrument.tailPending);
  // The held list is at its limit, and the newest note must still be its last entry.
  EXPECT_EQ(instrument.heldCount, Instrument::kMaxHeldNotes);
  EXPECT_EQ(instrument.heldNotes[Instrument::kMaxHeldNotes - 1], 81);
}

TEST_F(NoteTest, MonophonicLegatoGlidesWhileANoteIsHeld) {
  buildVoices(false);
  buildInstrumentOutput();
  setting(1, 1.0f);
  setting(2, 0.1f);
  setting(4, 128.0f);  // velocities never reach 128: every overlapping note glides
  instrument.queueNoteOn(60, 127);
  instrument.queueNoteOn(64, 127);
  instrument.queueNoteOn(67, 127);
  instrument.drainCommands();
  Voice* voice = instrument.voices[0].get();
  EXPECT_EQ(instrument.lastVoice, voice);
  EXPECT_EQ(voice->note, 67);
  EXPECT_TRUE(voice->glideEnabled);
  EXPECT_FALSE(instrument.voices[1]->held);
  EXPECT_EQ(instrument.heldCount, 3);

  instrument.queueNoteOff(67);  // back to the previous held note
  instrument.drainCommands();
  EXPECT_EQ(voice->note, 64);
  EXPECT_TRUE(voice->held);
  instrument.queueNoteOff(60);
  instrument.drainCommands();
  EXPECT_EQ(voice->note, 64);
  instrument.queueNoteOff(64);  // the last note releases the voice
  instrument.drainCommands();
  EXPECT_FALSE(voice->held);
  EXPECT_EQ(instrument.lastVoice, nullptr);
}

TEST_F(NoteTest, MonophonicThresholdZeroRetriggersEveryNote) {
  buildVoices(false);
  buildInstrumentOutput();
  setting(1, 1.0f);
  setting(4, 0.0f);
  instrument.queueNoteOn(60, 10);
  instrument.queueNoteOn(64, 10);
  instrument.drainCommands();
  // The held voice is released and the new note starts its own attack.
  EXPECT_FALSE(instrument.voices[0]->held);
  EXPECT_EQ(instrument.lastVoice, instrument.voices[1].get());
  EXPECT_EQ(instrument.voices[1]->note, 64);
  ASSERT_EQ(instrument.heldCount, 1);
  EXPECT_EQ(instrument.heldNotes[0], 64);

  instrument.queueNoteOff(64);
  instrument.drainCommands();
  EXPECT_FALSE(instrument.voices[1]->held);
  EXPECT_EQ(instrument.lastVoice, nullptr);
}

TEST_F(NoteTest, MonophonicVelocityAtTheThresholdRetriggersAndOneBelowGlides) {
  buildVoices(false);
  buildInstrumentOutput();
  setting(1, 1.0f);
  setting(4, 64.0f);
  instrument.queueNoteOn(60, 100);
  instrument.queueNoteOn(62, 63);  // below the threshold: legato
  instrument.drainCommands();
  EXPECT_EQ(instrument.lastVoice, instrument.voices[0].get());
  EXPECT_EQ(instrument.voices[0]->note, 62);
  EXPECT_EQ(instrument.heldCount, 2);

  instrument.queueNoteOn(64, 64);  // at the threshold: a new attack on a new voice
  instrument.drainCommands();
  EXPECT_FALSE(instrument.voices[0]->held);
  EXPECT_EQ(instrument.lastVoice, instrument.voices[1].get());
  EXPECT_EQ(instrument.voices[1]->note, 64);
  ASSERT_EQ(instrument.heldCount, 1);
  EXPECT_EQ(instrument.heldNotes[0], 64);
}

TEST_F(NoteTest, SwitchingToMonophonicReleasesAllButTheLastVoice) {
  buildVoices(false);
  instrument.queueNoteOn(60, 100);
  instrument.queueNoteOn(62, 100);
  instrument.queueNoteOn(65, 100);
  // Queued after the notes, so three voices are held when the mode changes. The held list then
  // shrinks to the note of the one that goes on.
  setting(1, 1.0f);
  instrument.drainCommands();
  EXPECT_FALSE(instrument.voices[0]->held);
  EXPECT_FALSE(instrument.voices[1]->held);
  EXPECT_TRUE(instrument.voices[2]->held);
  ASSERT_EQ(instrument.heldCount, 1);
  EXPECT_EQ(instrument.heldNotes[0], 65);

  instrument.queueAllNotesOff();
  instrument.drainCommands();
  EXPECT_FALSE(instrument.voices[2]->held);
  EXPECT_EQ(instrument.heldCount, 0);
  EXPECT_EQ(instrument.lastVoice, nullptr);
}

TEST_F(NoteTest, LinearGlideOfPointTwoSecondsTakesThirtyFiveBlocks) {
  buildVoices(false);
  buildInstrumentOutput();
  setting(1, 1.0f);
  setting(2, 0.2f);
  setting(3, 0.5f);
  setting(4, 128.0f);
  instrument.queueNoteOn(60, 100);
  render();
  Voice* voice = instrument.voices[0].get();
  EXPECT_EQ(voice->pitchSignal.channel[0][0], 60.0f);
  EXPECT_EQ(voice->pitchSignal.endValue, 60.0f);

  instrument.queueNoteOn(72, 100);
  float previousEnd = 60.0f;
  for (int blocks = 1; blocks <= 35; ++blocks) {
    render();
    // Each block ramps from where the last one ended.
    EXPECT_EQ(voice->pitchSignal.channel[0][0], previousEnd);
    previousEnd = voice->pitchSignal.endValue;
    if (blocks == 1) {
      EXPECT_NEAR(previousEnd, 60.0f + 12.0f * 256.0f / 44100.0f / 0.2f, 1e-4f);
    }
    if (blocks == 34) {
      EXPECT_LT(previousEnd, 72.0f);
    }
  }
  EXPECT_EQ(previousEnd, 72.0f);
  EXPECT_EQ(voice->glideProgress, 1.0f);
}

TEST_F(NoteTest, GlideCurveShapesTheProgress) {
  buildVoices(false);
  const float p = 256.0f / 44100.0f / 0.2f;  // progress after one block
  const struct {
    float curve;
    float expected;
  } cases[] = {{0.5f, 60.0f + 12.0f * p}, {1.0f, 72.0f}, {0.75f, 60.0f + 12.0f * p / (p - (p - 1.0f) / 3.0f)},
               {0.25f, 60.0f + 12.0f * p / (p - 3.0f * (p - 1.0f))}};
  for (const auto& c : cases) {
    Voice* voice = instrument.voices[0].get();
    voice->noteOn(60, 100, true);
    voice->glideTo(72, 0.2f, c.curve);
    voice->render(block, false);
    EXPECT_NEAR(voice->glidePitch, c.expected, 1e-4f) << c.curve;
  }
}

TEST_F(NoteTest, VelocityModeScalesEachVoiceOverFortyDecibels) {
  buildVoices(false);
  buildInstrumentOutput();
  // Only the first sample is compared, because the DC blocker passes it unchanged and then pulls a
  // constant signal down.
  auto firstSample = [&](int mode, int velocity) {
    setting(5, static_cast<float>(mode));
    instrument.queueAllNotesOff();
    instrument.queueNoteOn(60, velocity);
    block.clear();
    instrument.renderBlock(block);
    return block.channel[0][0];
  };
  const float plain = firstSample(0, 0);
  EXPECT_NEAR(plain, 1.0f, 1e-6f);
  // Mode 1 maps velocity 127 to 0 dB and 0 to -40 dB, a factor of 0.01; mode 0 ignores velocity,
  // so velocity 0 gave full level above.
  EXPECT_NEAR(firstSample(1, 127), plain, 1e-6f);
  EXPECT_NEAR(firstSample(1, 0), 0.01f * plain, 1e-6f);
}

TEST_F(NoteTest, VoiceOutputIsScaledByVelocityThenDcBlockedAcrossBlocks) {
  const float level = 0.8f;
  buildVoices(false, level);
  buildInstrumentOutput();
  // One-pole high-pass at 5 Hz: y = x - s; s += c * y, with its state kept between blocks.
  const double c = 5.0 / 44100.0 * 2.0 * 3.14159265358979323846;
  const struct {
    int mode;
    int velocity;
  } cases[] = {{1, 127}, {1, 100}, {1, 64}, {1, 1}, {1, 0}, {0, 10}, {2, 10}};
  for (const auto& c0 : cases) {
    setting(5, static_cast<float>(c0.mode));
    instrument.queueAllNotesOff();
    instrument.queueNoteOn(60, c0.velocity);
    // Velocity 64 gives 20.16 - 40 = -19.84 dB, a gain of about 0.102. Modes 0 and 2 leave the
    // level alone.
    const double gain = c0.mode == 1 ? std::pow(10.0, (c0.velocity * 40.0 / 127.0 - 40.0) / 20.0) : 1.0;
    const double x = level * gain;
    // The filter state starts at zero for each note but must survive the block boundary: by the
    // end of the second block the output has sunk to about 0.69 of x, and a reset would show as a
    // jump back to x.
    double state = 0.0;
    for (int b = 0; b < 2; ++b) {
      render();
      for (int j = 0; j < 256; ++j) {
        const double y = x - state;
        state += c * y;
        ASSERT_NEAR(block.channel[0][j], y, 2e-6 * level) << "velocity " << c0.velocity << " block " << b << " j " << j;
        ASSERT_NEAR(block.channel[1][j], y, 2e-6 * level) << "velocity " << c0.velocity << " block " << b << " j " << j;
      }
    }
  }
}

TEST_F(NoteTest, VelocityAndKeyFollowPublishOnePointPerBlock) {
  instrument.queueNodeCommand(createCommand(2, 6, 16));
  instrument.queueNodeCommand(createCommand(2, 5, 17));
  instrument.queueParameter(2017010, 60.9f);  // reference note, truncated
  instrument.drainCommands();
  Voice* voice = instrument.voices[3].get();
  Node* velocity = voice->modulationGraph.slots[16];
  auto* keyFollow = static_cast<KeyFollow*>(voice->modulationGraph.slots[17]);
  EXPECT_EQ(keyFollow->referenceNote, 60);

  const struct {
    int note;
    int velocity;
    float key;
    float level;
  } cases[] = {{60, 127, 0.0f, 1.0f}, {72, 0, 12.0f / 127.0f, 0.0f}, {48, 64, -12.0f / 127.0f, 64.0f / 127.0f}};
  for (const auto& c : cases) {
    voice->noteOn(c.note, c.velocity, false);
    voice->render(block, false);
    EXPECT_EQ(keyFollow->outputs[0]->frameCount, 1);
    EXPECT_FLOAT_EQ(keyFollow->outputs[0]->sampleAt(0), c.key) << c.note;
    EXPECT_FLOAT_EQ(keyFollow->outputs[0]->sampleAt(256), c.key) << c.note;
    EXPECT_FLOAT_EQ(velocity->outputs[0]->sampleAt(128), c.level) << c.velocity;
    EXPECT_EQ(keyFollow->bandwidth, 44100.0f / 256.0f);
  }

  // During a glide the key signal ramps with the pitch.
  voice->noteOn(60, 100, true);
  voice->glideTo(72, 0.2f, 0.5f);
  voice->render(block, false);
  EXPECT_EQ(keyFollow->outputs[0]->sampleAt(0), 0.0f);
  EXPECT_NEAR(keyFollow->outputs[0]->sampleAt(256), (voice->pitchSignal.endValue - 60.0f) / 127.0f, 1e-6f);
  EXPECT_GT(keyFollow->outputs[0]->sampleAt(256), 0.0f);
}

// A block of pseudo-random samples in [-scale, scale), the same for the same seed.
void fill(SignalBuffer& b, uint32_t seed, float scale) {
  for (int c = 0; c < b.channelCount; ++c)
    for (int j = 0; j < b.frameCount; ++j) {
      seed = seed * 1234567u + 890123u;
      b.channel[c][j] = scale * static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    }
}

bool same(const SignalBuffer& a, const SignalBuffer& b) {
  for (int c = 0; c < a.channelCount; ++c)
    if (std::memcmp(a.channel[c], b.channel[c], sizeof(float) * a.frameCount) != 0) return false;
  return true;
}

// The voice's one-pass noise, DC blocker and sum give the bits of the steps one after the
// other (addDenormalNoise, y = x - s and s += c * y sample by sample, addTo): stereo and one
// channel, into a sum of either width and into none, under both roundings; the buffer's seed
// and draw count after, and the states, are the same too.
TEST(VoiceDcBlocker, OnePassIsTheNoiseTheFilterAndTheSumInTurn) {
  const float k = 5.0f / 44100.0f * 2.0f * 3.14159265f;
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (int channels : {2, 1}) {
      for (int sumChannels : {0, 1, 2}) {
        const std::string where = std::to_string(channels) + " channels into " + std::to_string(sumChannels);
        SignalBuffer out, expected, sum, expectedSum;
        out.init(channels, 256), expected.init(channels, 256);
        sum.init(sumChannels == 0 ? 2 : sumChannels, 256), expectedSum.init(sumChannels == 0 ? 2 : sumChannels, 256);
        out.noiseSeed = expected.noiseSeed = 0x12345678u;
        float state[2] = {0.25f, -1e-30f}, expectedState[2] = {0.25f, -1e-30f};
        fill(sum, 9, 0.5f), fill(expectedSum, 9, 0.5f);
        // Tiny blocks too, where the noise moves the samples' last bits under truncation.
        for (float scale : {1.0f, 1e-35f, 0.5f}) {
          fill(out, 3, scale), fill(expected, 3, scale);
          Voice::blockDc(out, k, state, sumChannels == 0 ? nullptr : &sum);
          expected.addDenormalNoise();
          for (int c = 0; c < channels; ++c)
            for (int j = 0; j < 256; ++j) {
              const float y = expected.channel[c][j] - expectedState[c];
              expectedState[c] += k * y;
              expected.channel[c][j] = y;
            }
          if (sumChannels != 0) expected.addTo(expectedSum);
          ASSERT_TRUE(same(out, expected)) << where;
          ASSERT_TRUE(same(sum, expectedSum)) << where;
          ASSERT_EQ(std::memcmp(state, expectedState, sizeof state), 0) << where;
          ASSERT_EQ(out.noiseSeed, expected.noiseSeed) << where;
          ASSERT_EQ(out.noiseDraws, expected.noiseDraws) << where;
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

// Two to four voices' blocks through the grouped DC blockers give what each voice's own
// blockDc gives, voice after voice: outputs, states, seeds, draw counts and the sum they go
// into (or none), for different contents, seeds, states and coefficients (a lane that took
// another voice's shows), tiny blocks where the noise moves the last bits, under both
// roundings. A group it cannot take (a one-channel block) is left as it was.
TEST(VoiceDcBlocker, GroupIsEachVoiceOnItsOwnInTurn) {
  const float k[4] = {5.0f / 44100.0f * 2.0f * 3.14159265f, 5.0f / 48000.0f * 2.0f * 3.14159265f, 1e-3f, 0.02f};
  for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
    std::fesetround(rounding);
    for (int count = 2; count <= 4; ++count) {
      for (bool summed : {false, true}) {
        SignalBuffer group[4], alone[4], groupSum, aloneSum;
        groupSum.init(2, 256), aloneSum.init(2, 256);
        fill(groupSum, 9, 0.5f), fill(aloneSum, 9, 0.5f);
        float groupState[4][2] = {{0.25f, -1e-30f}, {-0.125f, 3e-31f}, {0.5f, 0.0f}, {-2e-38f, 0.75f}};
        float aloneState[4][2];
        std::memcpy(aloneState, groupState, sizeof groupState);
        SignalBuffer* outs[4];
        float* states[4];
        for (int v = 0; v < count; ++v) {
          group[v].init(2, 256), alone[v].init(2, 256);
          group[v].noiseSeed = alone[v].noiseSeed = 0x12345678u + 977u * v;
          outs[v] = &group[v];
          states[v] = groupState[v];
        }
        for (float scale : {1.0f, 1e-35f, 0.5f}) {
          for (int v = 0; v < count; ++v) fill(group[v], 3 + v, scale), fill(alone[v], 3 + v, scale);
          ASSERT_TRUE(Voice::blockDcGroup(outs, k, states, count, summed ? &groupSum : nullptr));
          for (int v = 0; v < count; ++v) {
            Voice::blockDc(alone[v], k[v], aloneState[v], summed ? &aloneSum : nullptr);
            const std::string where = std::to_string(count) + " voices, voice " + std::to_string(v) + ", scale " +
                                      std::to_string(scale) + (summed ? ", summed" : "");
            ASSERT_TRUE(same(group[v], alone[v])) << where;
            ASSERT_EQ(std::memcmp(groupState[v], aloneState[v], sizeof groupState[v]), 0) << where;
            ASSERT_EQ(group[v].noiseSeed, alone[v].noiseSeed) << where;
            ASSERT_EQ(group[v].noiseDraws, alone[v].noiseDraws) << where;
          }
          ASSERT_TRUE(same(groupSum, aloneSum)) << count << " voices, scale " << scale;
        }
      }
    }
  }
  std::fesetround(FE_TONEAREST);
  SignalBuffer stereo, mono;
  stereo.init(2, 256), mono.init(1, 256);
  fill(mono, 5, 1.0f);
  const uint32_t seed = mono.noiseSeed;
  float state[2][2] = {};
  SignalBuffer* outs[2] = {&stereo, &mono};
  float* states[2] = {state[0], state[1]};
  EXPECT_FALSE(Voice::blockDcGroup(outs, k, states, 2, nullptr));
  EXPECT_EQ(mono.noiseSeed, seed);
  EXPECT_EQ(stereo.noiseDraws, 0u);
}

struct LockStepNote {
  int block, note, velocity;  // velocity 0: note off
};

// One voice, then two, three, five and eight at once, some released while others go on (a
// pair's partner stops, the pairs form anew), a sounding note struck again (its old block
// fades in the tail), the last ones left to ring out, and a chord after the silence.
const LockStepNote kLockStepNotes[] = {
    {0, 48, 100}, {4, 55, 90},  {8, 60, 80},  {12, 64, 70},  {12, 67, 110}, {18, 43, 60},  {18, 71, 127},
    {18, 74, 50}, {26, 55, 0},  {29, 48, 0},  {29, 67, 0},   {33, 60, 120}, {37, 43, 0},   {37, 71, 0},
    {40, 74, 0},  {44, 64, 0},  {44, 60, 0},  {120, 50, 90}, {120, 53, 90}, {120, 57, 90}, {140, 50, 0},
    {140, 53, 0}, {140, 57, 0}};

// The voice graphs of the lock-step test, one per case: what pairs up and what falls back.
enum class LockStepPatch {
  kWavetableLowPass,   // four detuned copies, a gliding two-section filter moved by a fast LFO
  kSawBandPass,        // three sections (the channel pairs one after the other), velocity gain
  kStereoHighPass,     // two stereo phases, a steady two-section high-pass
  kEqualizer,          // one copy through the two shelves, the low one's gain moved by an LFO
};

void buildLockStepPatch(Patch& patch, LockStepPatch which) {
  const bool wavetable = which != LockStepPatch::kSawBandPass;
  patch.create(0, wavetable ? 16 : 0, 0);
  if (wavetable) {
    const float unisonMode = which == LockStepPatch::kWavetableLowPass ? 2.0f
                             : which == LockStepPatch::kStereoHighPass  ? 3.0f
                                                                         : 0.0f;
    patch.set(0, 0, 3, unisonMode);
    patch.set(0, 0, 4, 1.2f);   // detune
    patch.set(0, 0, 5, 0.5f);   // spread
    patch.set(0, 0, 17, 1.0f);  // a saw series
  }
  if (which == LockStepPatch::kEqualizer) {
    patch.create(0, 13, 1);
    const float shelves[4] = {-6, 4, 250, 5000};  // low and high gain, dB; their frequencies
    for (int p = 0; p < 4; ++p) patch.set(0, 1, p + 1, shelves[p]);
  } else {
    patch.create(0, 1, 1);
    const float filter[3][4] = {{0, 1, 30, 6}, {2, 1, 20, 3}, {1, 0, -10, 2}};  // type, slope, cutoff, resonance
    for (int p = 0; p < 4; ++p) patch.set(0, 1, p + 1, filter[static_cast<int>(which)][p]);
  }
  patch.connect(0, 0, 1);
  patch.create(0, 2, 2);
  patch.connect(0, 1, 2);
  patch.set(0, 2, 2, 1.0f);   // release mode: timed to zero, so the voices end
  patch.set(0, 2, 7, -6.0f);  // sustain level, dB
  patch.set(0, 2, 8, 0.3f);   // release time
  patch.create(0, 5, 32);
  patch.connect(0, 2, 32);
  if (which == LockStepPatch::kWavetableLowPass || which == LockStepPatch::kEqualizer) {
    patch.create(2, 0, 16);     // a voice LFO, its phase from the note's start
    patch.set(2, 16, 3, 7.0f);  // rate, Hz
    patch.set(2, 16, 4, 1.0f);
    patch.route(0, 1, 1, 16, which == LockStepPatch::kEqualizer ? 9.0f : 24.0f);
  }
  if (which == LockStepPatch::kSawBandPass) patch.instrument.queueParameter(3000000 + 5 * 10, 1.0f);  // velocity mode
  patch.create(1, 5, 29);
  patch.connect(1, 0, 29);
}

std::vector<float> renderLockStepNotes(LockStepPatch which, int rounding, bool lockStep) {
  restartBufferSeeds();
  Patch patch;
  std::fesetround(rounding);
  buildLockStepPatch(patch, which);
  patch.instrument.voicesInLockStep = lockStep;
  std::vector<float> samples;
  for (int b = 0; b < 200; ++b) {
    for (const LockStepNote& e : kLockStepNotes) {
      if (e.block != b) continue;
      if (e.velocity > 0)
        patch.instrument.queueNoteOn(e.note, e.velocity);
      else
        patch.instrument.queueNoteOff(e.note);
    }
    patch.render();
    for (int c = 0; c < 2; ++c) samples.insert(samples.end(), patch.block.channel[c], patch.block.channel[c] + 256);
  }
  return samples;
}

// Voices rendered in lock-step, two to four at a time, give the bits of voices rendered one after
// another: a table of patches, one to eight voices (odd counts too), voices ending while
// their partners go on, under both roundings.
TEST(VoiceLockStep, KeepsTheBitsOfVoicesOneByOne) {
  for (LockStepPatch which : {LockStepPatch::kWavetableLowPass, LockStepPatch::kSawBandPass,
                              LockStepPatch::kStereoHighPass, LockStepPatch::kEqualizer}) {
    for (int rounding : {FE_TOWARDZERO, FE_TONEAREST}) {
      const std::vector<float> oneByOne = renderLockStepNotes(which, rounding, false);
      float peak = 0.0f;
      for (float x : oneByOne) peak = std::max(peak, std::fabs(x));
      ASSERT_GT(peak, 0.01f) << static_cast<int>(which);
      const std::vector<float> together = renderLockStepNotes(which, rounding, true);
      ASSERT_EQ(together.size(), oneByOne.size());
      for (size_t i = 0; i < oneByOne.size(); ++i) {
        uint32_t a, b;
        std::memcpy(&a, &oneByOne[i], sizeof a);
        std::memcpy(&b, &together[i], sizeof b);
        ASSERT_EQ(a, b) << "patch " << static_cast<int>(which) << ", rounding " << rounding << ", block "
                        << i / 512 << ", channel " << i / 256 % 2 << ", frame " << i % 256;
      }
    }
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
