#include "synth/VoiceTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "PatchTestKit.h"
#include "synth/SignalBuffer.h"

namespace {

// A chord that changes, a note struck again while it sounds (its old block fades in the
// tail) and releases: saws through a resonant low-pass and an envelope in each voice, a
// low-pass over the voice sum. Both filters draw denormal noise on pool blocks. With
// `helpers` > 0 the voices render on a team of that many helpers beside this thread.
std::vector<float> renderChords(int helpers) {
  restartBufferSeeds();
  Patch patch;
  patch.create(0, 0, 0);
  patch.create(0, 1, 1);
  patch.connect(0, 0, 1);
  patch.set(0, 1, 3, 30.0f);  // cutoff, semitones over the note
  patch.set(0, 1, 4, 6.0f);   // resonance
  patch.create(0, 2, 2);
  patch.connect(0, 1, 2);
  patch.set(0, 2, 7, -6.0f);  // sustain level, dB
  patch.set(0, 2, 8, 0.3f);   // release time
  patch.create(0, 5, 32);
  patch.connect(0, 2, 32);
  patch.create(1, 1, 28);
  patch.connect(1, 0, 28);
  patch.set(1, 28, 3, 100.0f);
  patch.create(1, 5, 29);
  patch.connect(1, 28, 29);

  VoiceTeam team;
  std::vector<std::thread> threads;
  if (helpers > 0) {
    patch.instrument.voiceTeam = &team;
    team.open();
    for (int h = 0; h < helpers; ++h)
      threads.emplace_back([&team] {
        std::fesetround(FE_TOWARDZERO);
        team.help();
      });
  }
  struct Event {
    int block, note, velocity;  // velocity 0: note off
  };
  const Event events[] = {{0, 48, 100},  {0, 52, 90},  {0, 55, 80},  {0, 60, 70}, {40, 52, 0},
                          {40, 64, 100}, {41, 67, 60}, {60, 48, 127}, {90, 48, 0}, {90, 55, 0},
                          {90, 60, 0},   {91, 64, 0},  {120, 67, 0}};
  std::vector<float> samples;
  for (int b = 0; b < 200; ++b) {
    for (const Event& e : events) {
      if (e.block != b) continue;
      if (e.velocity > 0)
        patch.instrument.queueNoteOn(e.note, e.velocity);
      else
        patch.instrument.queueNoteOff(e.note);
    }
    patch.render();
    for (int c = 0; c < 2; ++c) samples.insert(samples.end(), patch.block.channel[c], patch.block.channel[c] + 256);
  }
  team.close();
  for (std::thread& thread : threads) thread.join();
  patch.instrument.voiceTeam = nullptr;
  return samples;
}

TEST(VoiceTeam, VoicesSideBySideKeepEveryBit) {
  const std::vector<float> alone = renderChords(0);
  float peak = 0.0f;
  for (float x : alone) peak = std::max(peak, std::fabs(x));
  ASSERT_GT(peak, 0.01f);
  for (int helpers : {1, 3}) {
    const std::vector<float> together = renderChords(helpers);
    ASSERT_EQ(together.size(), alone.size());
    EXPECT_EQ(std::memcmp(together.data(), alone.data(), alone.size() * sizeof(float)), 0) << helpers << " helpers";
  }
}

}  // namespace
