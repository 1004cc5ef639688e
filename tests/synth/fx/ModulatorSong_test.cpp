// Modulators written in song source: their parameter names and routes reach the nodes,
// and their control signals are heard in the rendered sound.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "music/SongSequencer.h"
#include "music/SongRenderer.h"
#include "music/SongTestSupport.h"
#include "synth/Instrument.h"

namespace {

// Renders `seconds` of a one-channel song with note 60 held, as the song renderer does,
// and returns the left channel.
std::vector<float> renderHeldNote(const std::string& channel, double seconds) {
  auto fixture = unpackedSong("tempo 120\nmaster-gain 1\npositions 1\npatterns 1\n" + channel);
  int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  Instrument** instruments = buildSongInstruments(fixture->song);
  instruments[0]->queueNoteOn(60, 127);
  SignalBuffer mix;
  mix.init(2, 256);
  std::vector<int16_t> samples(512);
  std::vector<float> left;
  for (int b = 0; b < static_cast<int>(seconds * 44100 / 256); ++b) {
    renderMixedBlock(instruments, 1, mix, 1.0f, samples.data());
    left.insert(left.end(), mix.channel[0], mix.channel[0] + 256);
  }
  std::fesetround(mode);
  delete instruments[0];
  delete[] instruments;
  return left;
}

// Level in dB of each 441-frame (10 ms) window.
std::vector<double> windowLevels(const std::vector<float>& x) {
  std::vector<double> db;
  for (size_t at = 0; at + 441 <= x.size(); at += 441) {
    double energy = 0;
    for (size_t j = at; j < at + 441; ++j) energy += double(x[j]) * x[j];
    db.push_back(10.0 * std::log10(energy / 441 + 1e-30));
  }
  return db;
}

// Windows in which the level has fallen by 25 dB within 20 ms, one per fall.
std::vector<size_t> stepsDown(const std::vector<double>& db) {
  std::vector<size_t> steps;
  for (size_t w = 2; w < db.size(); ++w)
    if (db[w] < db[w - 2] - 25.0 && (steps.empty() || w > steps.back() + 2)) steps.push_back(w);
  return steps;
}

TEST(ModulatorSongTest, VoiceLFOGatesTheVoiceLevelAtItsRate) {
  // A square LFO at 5 Hz takes 40 dB off the voice output in the first half of each cycle.
  std::vector<float> left = renderHeldNote(
      "channel 0\norder 0\nvoice\n  0 Oscillator waveform=0\n  32 Mixer1 in0=0 gain0=-6\n"
      "instrument\n  0 VoiceMix\n  29 Mixer1 in0=0\n"
      "modulation\n  16 LFO waveform=4 division=0 rate=5 amplitude=1 route=0.32.1:-40\n"
      "settings playMode=0\nend\n",
      1.0);
  std::vector<double> db = windowLevels(left);
  EXPECT_LT(db[2], db[12] - 35.0);  // 20 ms: attenuated; 120 ms: open
  std::vector<size_t> steps = stepsDown(db);
  ASSERT_GE(steps.size(), 4u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(double(steps[i] - steps[i - 1]), 20.0, 1.0);
}

TEST(ModulatorSongTest, InstrumentLFOFollowsTheTempo) {
  // Division 6 (two cycles per four beats) at 120 beats per minute: 1 Hz, on the output mixer.
  std::vector<float> left = renderHeldNote(
      "channel 0\norder 0\nvoice\n  0 Oscillator waveform=0\n  32 Mixer1 in0=0 gain0=-6\n"
      "instrument\n  0 VoiceMix\n  29 Mixer1 in0=0\n"
      "modulation\n  3 LFO waveform=5 division=6 amplitude=1 route=1.29.1:-40\n"
      "settings playMode=0\nend\n",
      3.0);
  std::vector<size_t> steps = stepsDown(windowLevels(left));
  // The low-first square opens the mixer for the first half of each second of the song.
  ASSERT_EQ(steps.size(), 3u);
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(double(steps[i]), 51.0 + 100.0 * i, 1.0) << i;
}

}  // namespace
