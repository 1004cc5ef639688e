#include "synth/fx/Mixer.h"

#include <gtest/gtest.h>

#include "../PatchTestKit.h"
#include "synth/Conversions.h"

namespace {

constexpr int kMixer = 10;  // read by the voice output in slot 32
constexpr int kBlocks = 2;

// Oscillator i of slots 0-3: saw, pulse, sine, sine, each 7 semitones above the previous.
void createSource(Patch& patch, int slot) {
  patch.create(0, 0, slot);
  patch.set(0, slot, 1, static_cast<float>(slot == 2 ? 3 : slot));
  patch.set(0, slot, 2, static_cast<float>(7 * slot));
}

// What source `slot` plays on its own, channel c.
std::vector<float> sourceAlone(int slot, int channel = 0) {
  Patch patch;
  createSource(patch, slot);
  patch.create(0, 5, 32);
  patch.connect(0, slot, 32);
  patch.instrument.queueNoteOn(60, 100);
  return patch.record(slot, kBlocks, channel);
}

// The sources, the mixer under test and a voice output that reads it.
void buildMixer(Patch& patch, int typeCode) {
  for (int slot = 0; slot < 4; ++slot) createSource(patch, slot);
  patch.create(0, typeCode, kMixer);
  patch.create(0, 5, 32);
  patch.connect(0, kMixer, 32);
}

TEST(MixerTest, OneInputAtZeroDecibelsPassesItsInputUnchanged) {
  Patch patch;
  buildMixer(patch, 5);
  patch.connect(0, 1, kMixer);
  patch.instrument.queueNoteOn(60, 100);
  EXPECT_EQ(patch.record(kMixer, kBlocks, 0), sourceAlone(1, 0));
  EXPECT_EQ(patch.voiceNode(kMixer)->inputCount, 1);
}

TEST(MixerTest, FourInputsAddUpEachWithItsGain) {
  std::vector<float> sources[4];
  for (int i = 0; i < 4; ++i) sources[i] = sourceAlone(i);
  const float gains[][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {-6.0f, 0.0f, 3.0f, -200.0f}};
  for (const auto& g : gains) {
    Patch patch;
    buildMixer(patch, 3);
    for (int i = 0; i < 4; ++i) {
      patch.connect(0, i, kMixer, i);
      patch.set(0, kMixer, i + 1, g[i]);
    }
    patch.instrument.queueNoteOn(60, 100);
    std::vector<float> mixed = patch.record(kMixer, kBlocks);
    for (size_t j = 0; j < mixed.size(); ++j) {
      float sum = 0.0f;
      for (int i = 0; i < 4; ++i) sum += sources[i][j] * decibelsToGain(g[i]);
      ASSERT_EQ(mixed[j], sum) << j;
    }
  }
  EXPECT_EQ(decibelsToGain(-200.0f), 1e-10f);  // effectively silence
}

TEST(MixerTest, ModulationAddsDecibelsToItsInput) {
  Patch patch;
  buildMixer(patch, 3);
  patch.connect(0, 0, kMixer, 0);
  patch.connect(0, 1, kMixer, 1);
  patch.set(0, kMixer, 1, -6.0f);
  patch.create(2, 6, 16);  // Velocity: 100/127 for this note
  patch.route(0, kMixer, 2, 16, 12.0f);
  patch.instrument.queueNoteOn(60, 100);
  std::vector<float> mixed = patch.record(kMixer, kBlocks);
  std::vector<float> saw = sourceAlone(0), pulse = sourceAlone(1);
  const float boost = decibelsToGain(12.0f * (100.0f / 127.0f));
  for (size_t j = 0; j < mixed.size(); ++j)
    ASSERT_NEAR(mixed[j], saw[j] * decibelsToGain(-6.0f) + pulse[j] * boost, 1e-5f) << j;
}

TEST(MixerTest, SoundsWhileAnyInputSounds) {
  Patch patch;
  patch.create(0, 3, 32);
  patch.instrument.queueNoteOn(60, 127);
  patch.render();
  EXPECT_FALSE(patch.voiceNode(32)->isSounding(true));  // no inputs
  patch.create(0, 0, 2);
  patch.connect(0, 2, 32, 3);
  patch.render();
  // The oscillator said yes when the graph asked this block; that answer is kept.
  EXPECT_TRUE(patch.voiceNode(32)->isSounding(false));
}

}  // namespace
