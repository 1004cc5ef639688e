// The LV2 instrument loaded through lilv as a host loads it: two instances side by side,
// one given its song through a patch message and the host's worker, one through a restored
// state, each playing a fixed list of notes on a host thread with hostile floating-point
// modes, compared with sillow-tool patch on the same instrument and notes.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin/Lv2TestHost.h"
#include "music/Song.h"

namespace {

constexpr int kLatency = 256;
constexpr unsigned kFlushToZero = 0x8040;  // MXCSR flush-to-zero and denormals-are-zero

struct Note {
  double start, length;
  int note, velocity;
};

struct NoteEvent {
  int64_t frame;
  uint8_t message[3];
};

// The frames of each note's start and end as sillow-tool patch takes them, in time order.
std::vector<NoteEvent> noteEvents(const std::vector<Note>& notes) {
  std::vector<NoteEvent> events;
  for (const Note& n : notes) {
    events.push_back({static_cast<int64_t>(n.start * kSongSampleRate),
                      {0x90, static_cast<uint8_t>(n.note), static_cast<uint8_t>(n.velocity)}});
    events.push_back({static_cast<int64_t>((n.start + n.length) * kSongSampleRate), {0x80, static_cast<uint8_t>(n.note), 0}});
  }
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
  return events;
}

// sillow-tool patch's render of the notes: interleaved 16-bit frames.
std::vector<int16_t> patchRender(const std::string& song, const std::vector<Note>& notes) {
  std::string list;
  for (const Note& n : notes) {
    char item[64];
    std::snprintf(item, sizeof item, "%s%d@%.17g:%.17g/%d", list.empty() ? "" : " ", n.note, n.start, n.length, n.velocity);
    list += item;
  }
  const std::string wav = testing::TempDir() + "plugin-patch.wav";
  std::string command = std::string(SILLOW_TOOL) + " patch " + song + " --notes \"" + list + "\" " + wav;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(wav.c_str());
  std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// Plays the events into the instance in runs of the given sizes (repeated), for `frames` frames.
struct Player {
  Instance& instance;
  std::vector<NoteEvent> events;
  std::vector<uint32_t> periods;
  size_t next = 0, period = 0;
  int64_t position = 0;

  void runOnce() {
    uint32_t frames = periods[period++ % periods.size()];
    for (; next < events.size() && events[next].frame < position + frames; ++next)
      instance.midi(static_cast<uint32_t>(events[next].frame - position), events[next].message);
    instance.run(frames);
    instance.work();  // as a host's worker thread would: frees what a new instrument replaced
    instance.respond();
    position += frames;
  }
};

std::string songFile(const char* name) { return std::string(SILLOW_TEST_DATA_DIR) + "/songs/" + name; }

// The plugin's output as the patch command writes it: scaled, clipped, truncated to 16 bits.
void expectSameSamples(const Instance& instance, const std::vector<int16_t>& patch, const char* name) {
  ASSERT_TRUE(std::any_of(patch.begin(), patch.end(), [](int16_t s) { return s != 0; })) << name << ": patch wrote silence";
  ASSERT_GE(instance.left.size(), patch.size() / 2 + kLatency) << name;
  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  size_t different = 0, first = 0;
  for (size_t f = 0; f < patch.size() / 2; ++f) {
    bool same = songOutputSample(instance.left[f + kLatency], 1.0f) == patch[2 * f] &&
                songOutputSample(instance.right[f + kLatency], 1.0f) == patch[2 * f + 1];
    if (!same && different++ == 0) first = f;
  }
  std::fesetround(mode);
  EXPECT_EQ(different, 0u) << name << ": " << different << " frames differ from sillow-tool patch, the first at frame "
                           << first;
  for (int f = 0; f < kLatency; ++f) ASSERT_EQ(instance.left[f], 0.0f) << name << ": the latency's block is not silent";
}

TEST(SynthPlugin, TheBundleDescribesAStereoInstrumentWithItsLatency) {
  Host host(SILLOW_PLUGIN_BUNDLE);
  ASSERT_NE(host.plugin(), nullptr) << "no plugin urn:sillow:synth in " SILLOW_PLUGIN_BUNDLE;
  const LilvPlugin* plugin = host.plugin();
  EXPECT_STREQ(lilv_node_as_string(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))), LV2_CORE__InstrumentPlugin);
  EXPECT_EQ(lilv_plugin_get_num_ports(plugin), 4u);
  LilvNode* audio = lilv_new_uri(host.world(), LV2_CORE__AudioPort);
  LilvNode* output = lilv_new_uri(host.world(), LV2_CORE__OutputPort);
  LilvNode* latency = lilv_new_uri(host.world(), LV2_CORE__latency);
  EXPECT_EQ(lilv_plugin_get_num_ports_of_class(plugin, audio, output, nullptr), 2u);
  const LilvPort* latencyPort = lilv_plugin_get_port_by_designation(plugin, output, latency);
  ASSERT_NE(latencyPort, nullptr);
  EXPECT_EQ(lilv_port_get_index(plugin, latencyPort), 3u);
  lilv_node_free(audio);
  lilv_node_free(output);
  lilv_node_free(latency);

  // Another sample rate is refused when the host instantiates.
  Instance at48k(host, 48000.0);
  EXPECT_FALSE(at48k.ok());
}

TEST(SynthPlugin, TwoInstancesPlayAsSillowToolPatchDoes) {
  Host host(SILLOW_PLUGIN_BUNDLE);
  ASSERT_NE(host.plugin(), nullptr);
  const std::vector<Note> lead = {{0.0, 0.6, 60, 100}, {0.25, 0.5, 67, 90}, {0.5, 0.4, 64, 127}};
  const std::vector<Note> pad = {{0.0, 0.8, 48, 100}, {0.1, 0.7, 55, 80}};

  Instance a(host, kSongSampleRate), b(host, kSongSampleRate);
  ASSERT_TRUE(a.ok() && b.ok());
  Player playA{a, noteEvents(lead), {64}}, playB{b, noteEvents(pad), {1000, 37, 512, 256}};

  // A asks for its song in its first run; its worker builds it while B restores a state: two
  // instruments built at once, the first of the process among them.
  a.setSong(songFile("patch-lead.song"), 0);
  playA.runOnce();
  const std::string padSong = songFile("patch-wavetable.song");
  SavedState padState;
  padState.values[host.map("urn:sillow:synth#song")] = {
      host.map(LV2_ATOM__Path), std::vector<uint8_t>(padSong.c_str(), padSong.c_str() + padSong.size() + 1)};
  padState.values[host.map("urn:sillow:synth#channel")] = {host.map(LV2_ATOM__Int), std::vector<uint8_t>(4, 0)};
  std::thread worker([&] { a.work(); });
  b.restore(padState);
  worker.join();
  a.respond();

  std::vector<int16_t> patchLead = patchRender(songFile("patch-lead.song"), lead);
  std::vector<int16_t> patchPad = patchRender(songFile("patch-wavetable.song"), pad);
  const int64_t leadEnd = static_cast<int64_t>(patchLead.size() / 2 + kLatency);
  const int64_t padEnd = static_cast<int64_t>(patchPad.size() / 2 + kLatency);

  // The host's thread runs rounding up with denormals flushed; each run must keep to its own
  // modes and leave the host's as they were.
  const unsigned csr = _mm_getcsr();
  std::fesetround(FE_UPWARD);
  _mm_setcsr(csr | kFlushToZero);
  bool kept = true;
  while (playA.position < leadEnd || playB.position < padEnd) {
    if (playA.position < leadEnd) playA.runOnce();
    if (playB.position < padEnd) playB.runOnce();
    kept = kept && std::fegetround() == FE_UPWARD && (_mm_getcsr() & kFlushToZero) == kFlushToZero;
  }
  _mm_setcsr(csr);
  std::fesetround(FE_TONEAREST);
  EXPECT_TRUE(kept) << "a run left the host's floating-point modes changed";
  EXPECT_EQ(a.latency, static_cast<float>(kLatency));

  expectSameSamples(a, patchLead, "lead");
  expectSameSamples(b, patchPad, "wavetable pad");

  // The state names what plays, and gives it to another instance.
  SavedState saved;
  a.save(saved);
  auto& song = saved.values[host.map("urn:sillow:synth#song")];
  EXPECT_EQ(song.first, host.map(LV2_ATOM__Path));
  EXPECT_STREQ(reinterpret_cast<const char*>(song.second.data()), songFile("patch-lead.song").c_str());
  Instance c(host, kSongSampleRate);
  c.restore(saved);
  Player playC{c, noteEvents(lead), {300}};
  while (playC.position < leadEnd) playC.runOnce();
  expectSameSamples(c, patchLead, "lead restored from the state");
}

}  // namespace
