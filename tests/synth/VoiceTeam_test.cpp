#include "synth/VoiceTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "PatchTestKit.h"
#include "synth/InstrumentModulatorSplit.h"
#include "synth/SignalBuffer.h"

namespace {

// `helpers` threads that help a team from construction to destruction.
class Helpers {
 public:
  Helpers(VoiceTeam& team, int helpers) : team_(team) {
    team.open();
    for (int h = 0; h < helpers; ++h)
      threads_.emplace_back([&team] {
        std::fesetround(FE_TOWARDZERO);
        team.help();
      });
  }
  ~Helpers() {
    team_.close();
    for (std::thread& thread : threads_) thread.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

 private:
  VoiceTeam& team_;
  std::vector<std::thread> threads_;
};

struct NoteEvent {
  int block, note, velocity;  // velocity 0: note off
};

// A changing chord, a note struck again while it sounds (its old block fades in the tail)
// and releases.
const NoteEvent kChords[] = {{0, 48, 100},  {0, 52, 90},  {0, 55, 80},  {0, 60, 70}, {40, 52, 0},
                             {40, 64, 100}, {41, 67, 60}, {60, 48, 127}, {90, 48, 0}, {90, 55, 0},
                             {90, 60, 0},   {91, 64, 0},  {120, 67, 0}};

// Saws through a resonant low-pass and an envelope in each voice. Both the voice filter and
// the filter over the voice sum draw denormal noise on pool blocks.
void buildChordPatch(Patch& patch) {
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
}

// The chord patch with an instrument graph that follows the song and modulators at
// instrument level: a high-pass on the voice sum (drawing noise on the VoiceMix block), a
// chorus (its noise follows the song position) before the low-pass, a tempo-synced LFO on
// the output level. LFO 1 moves the voices' cutoff; with `shared`, the LFO on the level does
// too, so one modulator is read by the voices and by the instrument graph.
void buildSongPatch(Patch& patch, bool shared) {
  buildChordPatch(patch);
  patch.set(0, 2, 2, 1.0f);  // release mode: timed to zero, so the voices end
  patch.create(1, 1, 24);
  patch.connect(1, 0, 24);
  patch.set(1, 24, 1, 1.0f);   // high-pass
  patch.set(1, 24, 3, 40.0f);  // cutoff
  patch.create(1, 11, 25);
  patch.connect(1, 24, 25);
  const float chorus[] = {3, 0.014f, 0.004f, 0.25f, 1, 0.5f, 0.002f, 0, -2, 0.7f, 0.5f};
  for (int p = 0; p < 11; ++p) patch.set(1, 25, p + 1, chorus[p]);
  patch.connect(1, 25, 28);
  patch.create(2, 0, 0);
  patch.set(2, 0, 2, 5.0f);  // a beat division: the phase follows the song
  patch.set(2, 0, 4, 1.0f);
  patch.route(1, 29, 1, 0, -6.0f);
  patch.create(2, 0, 1);
  patch.set(2, 1, 3, 3.0f);  // free rate, Hz
  patch.set(2, 1, 4, 1.0f);
  patch.route(0, 1, 1, 1, 12.0f);
  if (shared) patch.route(0, 1, 1, 0, 6.0f);
}

// Renders the chords, with `helpers` > 0 on a team of that many helpers beside this thread.
std::vector<float> renderChords(int helpers) {
  restartBufferSeeds();
  Patch patch;
  buildChordPatch(patch);
  VoiceTeam team;
  if (helpers > 0) patch.instrument.voiceTeam = &team;
  std::vector<float> samples;
  {
    Helpers threads(team, helpers);
    for (int b = 0; b < 200; ++b) {
      for (const NoteEvent& e : kChords) {
        if (e.block != b) continue;
        if (e.velocity > 0)
          patch.instrument.queueNoteOn(e.note, e.velocity);
        else
          patch.instrument.queueNoteOff(e.note);
      }
      patch.render();
      for (int c = 0; c < 2; ++c) samples.insert(samples.end(), patch.block.channel[c], patch.block.channel[c] + 256);
    }
  }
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

// Which modulators the voices read, and whether the instrument graph reads them too (then
// its blocks cannot overlap the voices): LFO 0 feeds the output level, LFO 1 the voices'
// cutoff, unless LFO 0 also drives the voices or feeds LFO 1's amplitude.
TEST(VoiceTeam, ModulatorSplitFollowsTheReads) {
  enum Link { kNone, kRoute, kConnection };
  struct Case {
    Link link;
    bool separable;
  };
  for (const Case& c : {Case{kNone, true}, Case{kRoute, false}, Case{kConnection, false}}) {
    Patch patch;
    buildSongPatch(patch, c.link == kRoute);
    if (c.link == kConnection) patch.connect(2, 0, 1, 1);
    patch.instrument.drainCommands();
    InstrumentModulatorSplit split;
    split.survey(patch.instrument.modulationGraph, *patch.instrument.voices[0], patch.instrument.audioGraph);
    EXPECT_EQ(split.separable(), c.separable) << c.link;
    EXPECT_TRUE(split.voicesRead(1)) << c.link;
    EXPECT_EQ(split.voicesRead(0), c.link != kNone) << c.link;
  }
}

// The song patch as the song render plays it: events queued, the block, the song beat moved
// on. Past the chords it falls silent and goes inactive; the chords again wake it, the
// output filter's cutoff and the level LFO's routes change on the way. Alone it renders
// block by block; otherwise pipelined on a team of `helpers` helpers (0: the leader alone),
// which runs each block's instrument graph beside the next block's voices.
std::vector<float> renderSong(bool shared, int helpers, bool alone) {
  restartBufferSeeds();
  Patch patch;
  buildSongPatch(patch, shared);
  Instrument& instrument = patch.instrument;
  instrument.beatsPerSecond = 2.3f;
  constexpr int kBlocks = 900;
  std::vector<float> samples(static_cast<size_t>(kBlocks) * 512, 0.0f);
  VoiceTeam team;
  if (!alone) instrument.voiceTeam = &team;
  std::optional<SignalBuffer> dests[2];
  {
    Helpers threads(team, helpers);
    for (int b = 0; b < kBlocks; ++b) {
      for (const NoteEvent& e : kChords) {
        for (int start : {0, 520}) {
          if (e.block + start != b) continue;
          if (e.velocity > 0)
            instrument.queueNoteOn(e.note, e.velocity);
          else
            instrument.queueNoteOff(e.note);
        }
      }
      if (b == 70) instrument.queueParameter(parameterId(1, 28, 3), 80.0f);
      if (b == 100) instrument.queueModulation(routeCommand(1, 29, 1, 0, -12.0f));
      if (b == 500) {
        EXPECT_FALSE(instrument.active) << "silent before the chords come again";
      }
      float* block = samples.data() + static_cast<size_t>(b) * 512;
      SignalBuffer& dest = dests[b % 2].emplace(block, block + 256, 256);
      if (alone)
        instrument.renderBlock(dest);
      else
        instrument.renderBlockPipelined(dest);
      instrument.songBeat = static_cast<float>(instrument.songBeat + instrument.beatsPerSecond * 0.00580498855561018);
      // Every fifth block is completed at once, as the song render does at a chunk's end.
      if (!alone && b % 5 == 2) instrument.completeBlock();
    }
    instrument.completeBlock();
  }
  instrument.voiceTeam = nullptr;
  EXPECT_FALSE(instrument.active) << "silent at the end";
  return samples;
}

TEST(VoiceTeam, PipelinedBlocksKeepEveryBit) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "a modulator read by the voices and the instrument graph" : "separate modulators");
    const std::vector<float> alone = renderSong(shared, 0, true);
    float peak = 0.0f;
    for (float x : alone) peak = std::max(peak, std::fabs(x));
    ASSERT_GT(peak, 0.01f);
    for (int helpers : {0, 1, 3}) {
      const std::vector<float> pipelined = renderSong(shared, helpers, false);
      ASSERT_EQ(pipelined.size(), alone.size());
      EXPECT_EQ(std::memcmp(pipelined.data(), alone.data(), alone.size() * sizeof(float)), 0) << helpers << " helpers";
    }
  }
}

}  // namespace
