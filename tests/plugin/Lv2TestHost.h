/*
 * Events written by midi and setSong collect in an Instance's control buffer, which the next run
 * hands to the plugin and then empties. Requests that the plugin schedules wait in its Worker
 * until work is called, and their answers wait until respond. Restoring and saving bypass the
 * buffer and call the plugin's state interface directly. A Host has to outlive its Instances,
 * because they use its URID map and a plugin that belongs to its world.
 */
#pragma once
// A small LV2 host over lilv, for the tests and the MIDI player: the world with the installed
// specifications and a bundle, a URID map, a worker that runs when its owner says so, a
// state store, and instances with their ports' buffers.

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The host's URID map.
struct UridMap {
  std::map<std::string, LV2_URID> ids;
  // The feature holds this object's address, so a copied UridMap would still add to the original's
  // ids.
  LV2_URID_Map feature{this, [](LV2_URID_Map_Handle handle, const char* uri) {
                         auto& ids = static_cast<UridMap*>(handle)->ids;
                         // A URI seen before keeps its id, since emplace leaves an existing entry
                         // alone. New ids are the old size plus one, so the first is 1; LV2
                         // reserves 0 for no URID.
                         return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                       }};
  LV2_URID operator()(const char* uri) { return feature.map(this, uri); }
};

// The host's worker: requests wait until the host runs them, responses until it delivers them.
struct Worker {
  std::vector<std::vector<uint8_t>> requests, responses;
  LV2_Worker_Schedule feature{this, [](LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
                                auto* bytes = static_cast<const uint8_t*>(data);
                                // The bytes are copied because the plugin may reuse its memory as
                                // soon as scheduling returns.
                                static_cast<Worker*>(handle)->requests.emplace_back(bytes, bytes + size);
                                return LV2_WORKER_SUCCESS;
                              }};
  void work(const LV2_Worker_Interface* plugin, LV2_Handle instance) {
    std::vector<std::vector<uint8_t>> pending;
    // Taking the whole queue first lets a request scheduled during this loop go into the emptied
    // vector, where it waits for the next call without disturbing the iteration.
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
  // Delivers in the order the answers were given. LV2 places work_response in the same context as
  // run, so the two must not overlap for one instance.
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
    // Storing a key again replaces its type and bytes. The copy outlives the plugin's own buffer.
    static_cast<SavedState*>(handle)->values[key] = {type, std::vector<uint8_t>(bytes, bytes + size)};
    return LV2_STATE_SUCCESS;
  }
  static const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
    auto& values = static_cast<SavedState*>(handle)->values;
    auto it = values.find(key);
    // For an absent key the size, type and flags stay unwritten, so the null result has to be
    // checked first.
    if (it == values.end()) return nullptr;
    *size = it->second.second.size();
    *type = it->second.first;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // The pointer leads into the map's own bytes and holds only until that key is stored again or
    // the state is destroyed.
    return it->second.second.data();
  }
};

class Host {
 public:
  explicit Host(const std::string& bundle) : world_(lilv_world_new()) {
    lilv_world_load_all(world_);  // the installed specifications, as a host starts
    // A bundle URI must end in a slash, so one is added to the directory's path.
    LilvNode* bundleUri = lilv_new_file_uri(world_, nullptr, (bundle + "/").c_str());
    lilv_world_load_bundle(world_, bundleUri);
    lilv_node_free(bundleUri);
    LilvNode* uri = lilv_new_uri(world_, "urn:sillow:synth");
    // This is null when the bundle has no such plugin, so callers test plugin() before creating an
    // Instance.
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
    // These structs last only for the constructor, but their data pointers lead to the host's map
    // and this object's worker, which remain while the plugin runs.
    LV2_Feature mapFeature{LV2_URID__map, &host.map.feature};
    LV2_Feature workerFeature{LV2_WORKER__schedule, &worker.feature};
    const LV2_Feature* features[] = {&mapFeature, &workerFeature, nullptr};
    instance_ = lilv_plugin_instantiate(host.plugin(), rate, features);
    // After a failed instantiation the forge and both interfaces are not set up, so nothing but
    // ok() and destruction may follow.
    if (instance_ == nullptr) return;
    workerInterface_ = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    stateInterface_ = static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    // Control and latency are connected once because their addresses stay fixed: control_ is not
    // resized, and the object must not be moved. The audio ports are connected anew in each run.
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

  // The frame counts from the start of the next run, and calls must come in ascending frame order,
  // as a sequence requires. Each message takes 24 bytes: 8 for the time, 8 for the atom header and
  // 3 padded to 8. After the 16-byte sequence head, the 65536-byte buffer holds 2730 of them.
  void midi(uint32_t frame, const uint8_t* message) {
    lv2_atom_forge_frame_time(&forge_, frame);
    lv2_atom_forge_atom(&forge_, 3, host_.map(LV2_MIDI__MidiEvent));
    lv2_atom_forge_write(&forge_, message, 3);
  }
  // Writes two patch:Set objects, the song and then the channel, both at frame 0, so call it
  // before adding later MIDI events.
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
      // Closing the object keeps the following atoms out of it.
      lv2_atom_forge_pop(&forge_, &object);
    }
  }
  // One run of `frames` frames appended to left and right.
  void run(uint32_t frames) {
    // Growing the vectors may move them, so the ports are connected after the resize. With 128
    // frames already held, the plugin writes from index 128 on.
    size_t at = left.size();
    left.resize(at + frames);
    right.resize(at + frames);
    lilv_instance_connect_port(instance_, 1, left.data() + at);
    lilv_instance_connect_port(instance_, 2, right.data() + at);
    lilv_instance_run(instance_, frames);
    // Without this, the next run would receive the same events again.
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
  // The sequence frame is left open, so the forge enlarges the sequence's size with each event and
  // the buffer can go to the plugin at any time, even empty. The 0 selects frames as the time
  // unit.
  void clearControl() {
    lv2_atom_forge_set_buffer(&forge_, reinterpret_cast<uint8_t*>(control_.data()), control_.size() * sizeof(uint64_t));
    lv2_atom_forge_sequence_head(&forge_, &sequence_, 0);
  }

  Host& host_;
  LilvInstance* instance_ = nullptr;
  const LV2_Worker_Interface* workerInterface_ = nullptr;
  const LV2_State_Interface* stateInterface_ = nullptr;
  // 64-bit elements give the 8-byte alignment that atoms need.
  std::vector<uint64_t> control_ = std::vector<uint64_t>(8192);
  LV2_Atom_Forge forge_;
  LV2_Atom_Forge_Frame sequence_;
};

