// The LV2 instrument loaded through lilv as a host loads it: two instances side by side,
// one given its song through a patch message and the host's worker, one through a restored
// state, each playing a fixed list of notes on a host thread with hostile floating-point
// modes, compared with sillow-tool patch on the same instrument and notes.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "music/Song.h"

namespace {

constexpr int kLatency = 256;
constexpr unsigned kFlushToZero = 0x8040;  // MXCSR flush-to-zero and denormals-are-zero

// The host's URID map.
struct UridMap {
  std::map<std::string, LV2_URID> ids;
  LV2_URID_Map feature{this, [](LV2_URID_Map_Handle handle, const char* uri) {
                         auto& ids = static_cast<UridMap*>(handle)->ids;
                         return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                       }};
  LV2_URID operator()(const char* uri) { return feature.map(this, uri); }
};

// The host's worker: requests wait until the host runs them, responses until it delivers them.
struct Worker {
  std::vector<std::vector<uint8_t>> requests, responses;
  LV2_Worker_Schedule feature{this, [](LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
                                auto* bytes = static_cast<const uint8_t*>(data);
                                static_cast<Worker*>(handle)->requests.emplace_back(bytes, bytes + size);
                                return LV2_WORKER_SUCCESS;
                              }};
  void work(const LV2_Worker_Interface* plugin, LV2_Handle instance) {
    std::vector<std::vector<uint8_t>> pending;
    pending.swap(requests);
    for (auto& request : pending) {
      plugin->work(
          instance,
          [](LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
            auto* bytes = static_cast<const uint8_t*>(data);
            static_cast<Worker*>(handle)->responses.emplace_back(bytes, bytes + size);
            return LV2_WORKER_SUCCESS;
          },
          this, static_cast<uint32_t>(request.size()), request.data());
    }
  }
  void respond(const LV2_Worker_Interface* plugin, LV2_Handle instance) {
    for (auto& response : responses) plugin->work_response(instance, static_cast<uint32_t>(response.size()), response.data());
    responses.clear();
  }
};

// A state of two properties, as a host keeps one.
struct SavedState {
  std::map<uint32_t, std::pair<uint32_t, std::vector<uint8_t>>> values;  // key -> type, bytes
  static LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                                uint32_t) {
    auto* bytes = static_cast<const uint8_t*>(value);
    static_cast<SavedState*>(handle)->values[key] = {type, std::vector<uint8_t>(bytes, bytes + size)};
    return LV2_STATE_SUCCESS;
  }
  static const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
    auto& values = static_cast<SavedState*>(handle)->values;
    auto it = values.find(key);
    if (it == values.end()) return nullptr;
    *size = it->second.second.size();
    *type = it->second.first;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return it->second.second.data();
  }
};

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

class Host {
 public:
  Host() : world_(lilv_world_new()) {
    lilv_world_load_all(world_);  // the installed specifications, as a host starts
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, SILLOW_PLUGIN_BUNDLE "/");
    lilv_world_load_bundle(world_, bundle);
    lilv_node_free(bundle);
    LilvNode* uri = lilv_new_uri(world_, "urn:sillow:synth");
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
  }
  ~Host() { lilv_world_free(world_); }

  LilvWorld* world() { return world_; }
  const LilvPlugin* plugin() { return plugin_; }
  UridMap map;

 private:
  LilvWorld* world_;
  const LilvPlugin* plugin_ = nullptr;
};

// One running instance with its ports' buffers.
class Instance {
 public:
  Instance(Host& host, double rate) : host_(host) {
    LV2_Feature mapFeature{LV2_URID__map, &host.map.feature};
    LV2_Feature workerFeature{LV2_WORKER__schedule, &worker.feature};
    const LV2_Feature* features[] = {&mapFeature, &workerFeature, nullptr};
    instance_ = lilv_plugin_instantiate(host.plugin(), rate, features);
    if (instance_ == nullptr) return;
    workerInterface_ = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    stateInterface_ = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    lilv_instance_connect_port(instance_, 0, control_.data());
    lilv_instance_connect_port(instance_, 3, &latency);
    lilv_instance_activate(instance_);
    lv2_atom_forge_init(&forge_, &host.map.feature);
    clearControl();
  }
  ~Instance() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
  }
  bool ok() const { return instance_ != nullptr; }

  void midi(uint32_t frame, const uint8_t* message) {
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_atom(&forge_, 3, host_.map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge_, message, 3);
  }
  void setSong(const std::string& path, int channel) {
    for (int i = 0; i < 2; ++i) {
      LV2_Atom_Forge_Frame object;
      lv2_atom_forge_frame_time(&forge_, 0);
      lv2_atom_forge_object(&forge_, &object, 0, host_.map(LV2_PATCH__Set));
      lv2_atom_forge_key(&forge_, host_.map(LV2_PATCH__property));
      lv2_atom_forge_urid(&forge_, host_.map(i == 0 ? "urn:sillow:synth#song" : "urn:sillow:synth#channel"));
      lv2_atom_forge_key(&forge_, host_.map(LV2_PATCH__value));
      if (i == 0)
        lv2_atom_forge_path(&forge_, path.c_str(), static_cast<uint32_t>(path.size()));
      else
        lv2_atom_forge_int(&forge_, channel);
      lv2_atom_forge_pop(&forge_, &object);
    }
  }
  // One run of `frames` frames appended to left and right.
  void run(uint32_t frames) {
    size_t at = left.size();
    left.resize(at + frames);
    right.resize(at + frames);
    lilv_instance_connect_port(instance_, 1, left.data() + at);
    lilv_instance_connect_port(instance_, 2, right.data() + at);
    lilv_instance_run(instance_, frames);
    clearControl();
  }
  void work() { worker.work(workerInterface_, lilv_instance_get_handle(instance_)); }
  void respond() { worker.respond(workerInterface_, lilv_instance_get_handle(instance_)); }
  void restore(SavedState& state) {
    stateInterface_->restore(lilv_instance_get_handle(instance_), SavedState::retrieve, &state, 0, nullptr);
  }
  void save(SavedState& state) {
    stateInterface_->save(lilv_instance_get_handle(instance_), SavedState::store, &state, 0, nullptr);
  }

  Worker worker;
  float latency = -1.0f;
  std::vector<float> left, right;

 private:
  void clearControl() {
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(control_.data()), control_.size() * sizeof(uint64_t));
    lv2_atom_forge_sequence_head(&forge_, &sequence_, 0);
  }

  Host& host_;
  LilvInstance* instance_ = nullptr;
  const LV2_Worker_Interface* workerInterface_ = nullptr;
  const LV2_State_Interface* stateInterface_ = nullptr;
  std::vector<uint64_t> control_ = std::vector<uint64_t>(8192);
  LV2_Atom_Forge forge_;
  LV2_Atom_Forge_Frame sequence_;
};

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
    position += frames;
  }
};

std::string songFile(const char* name) { return std::string(SILLOW_TEST_DATA_DIR) + "/songs/" + name; }

// The plugin's output as the patch command writes it: scaled, clipped, truncated to 16 bits.
void expectSameSamples(const Instance& instance, const std::vector<int16_t>& patch, const char* name) {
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
  Host host;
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
  Host host;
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
