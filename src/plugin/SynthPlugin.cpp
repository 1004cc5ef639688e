// sillow-synth.lv2: one instrument of a song file as an LV2 instrument. The song file and
// channel are two patch parameters that the host sets and saves with its state; the
// instrument is built on the host's worker thread (or while the host restores a state) and
// put in place between two runs.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "plugin/InstrumentPlayer.h"

namespace {

constexpr const char* kPluginUri = "urn:sillow:synth";
// save() and restore() use this and the channel URI as keys, so changing either one loses the
// settings in states already saved.
constexpr const char* kSongUri = "urn:sillow:synth#song";
constexpr const char* kChannelUri = "urn:sillow:synth#channel";
constexpr double kSampleRate = 44100.0;
// Bounds the path in the work message and in the saved state: 4095 characters at most.
constexpr uint32_t kMaxPath = 4096;  // with its closing zero

// These are the port indices a host passes to connectPort.
enum Port : uint32_t { kControl = 0, kLeft = 1, kRight = 2, kLatency = 3 };

// Filled by position in instantiate. All members have one type, so a changed order here would
// still compile but mix up the message types.
struct Uris {
  LV2_URID atomInt, atomObject, atomBlank, atomPath, atomUrid, midiEvent, patchSet, patchProperty, patchValue, song,
      channel;
};

// What run() sends the worker: build this instrument, or free one that was replaced. Only
// the path's own bytes travel, so that a message fits a host's small worker queue.
struct WorkMessage {
  enum Kind : uint32_t { Load, Free } kind;
  int32_t channel;
  // Set for Free, where the message owns the instrument and work() deletes it; null and unread for
  // Load.
  LoadedInstrument* instrument;
  char path[kMaxPath];

  // With 8-byte pointers the path starts at byte 16, so "a.song" makes a message of 16 + 6 + 1 =
  // 23 bytes instead of over 4096.
  uint32_t size() const { return static_cast<uint32_t>(offsetof(WorkMessage, path) + std::strlen(path) + 1); }
};

// The state behind one plugin handle. The port pointers belong to the host, while the playing
// instrument is held by the player as a raw pointer that cleanup() has to free.
struct Synth {
  InstrumentPlayer player;
  const LV2_Atom_Sequence* control = nullptr;
  float* left = nullptr;
  float* right = nullptr;
  float* latency = nullptr;
  LV2_URID_Map* map = nullptr;
  LV2_Worker_Schedule* schedule = nullptr;
  LV2_Log_Logger logger{};
  Uris uris{};
  WorkMessage request{};  // the song and channel last asked for
};

void logError(Synth& synth, const std::string& message) {
  lv2_log_error(&synth.logger, "sillow-synth: %s\n", message.c_str());
}

// Asks the worker for the instrument of the current request.
void requestLoad(Synth& synth) {
  // A channel that arrives before any song is just kept in the request, and used once the path
  // comes.
  if (synth.request.path[0] == '\0') return;
  if (synth.schedule == nullptr) {
    logError(synth, "the host offers no worker thread: set the song and channel through the plugin's state instead");
    return;
  }
  synth.request.kind = WorkMessage::Load;
  synth.schedule->schedule_work(synth.schedule->handle, synth.request.size(), &synth.request);
}

// Takes one property change from the host. Song and channel arrive as separate messages, and each
// one starts a load with the latest value of the other. Unknown properties and values of the wrong
// type are ignored.
void patchSet(Synth& synth, const LV2_Atom_Object* object) {
  const LV2_Atom* property = nullptr;
  const LV2_Atom* value = nullptr;
  lv2_atom_object_get(object, synth.uris.patchProperty, &property, synth.uris.patchValue, &value, 0);
  if (property == nullptr || value == nullptr || property->type != synth.uris.atomUrid) return;
  LV2_URID key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
  // The size limit leaves room for the closing zero added below, whether or not the host counted
  // one in the value.
  if (key == synth.uris.song && value->type == synth.uris.atomPath && value->size < kMaxPath) {
    std::memcpy(synth.request.path, LV2_ATOM_BODY_CONST(value), value->size);
    synth.request.path[value->size] = '\0';
    requestLoad(synth);
  } else if (key == synth.uris.channel && value->type == synth.uris.atomInt) {
    synth.request.channel = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
    requestLoad(synth);
  }
}

// Collects the host's features, then maps the URIs. Returning null tells the host that the plugin
// cannot be used; the URID map and the exact sample rate are required, the worker and the log are
// not.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
  auto synth = std::make_unique<Synth>();
  for (int i = 0; features[i] != nullptr; ++i) {
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) synth->map = static_cast<LV2_URID_Map*>(features[i]->data);
    if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0)
      synth->schedule = static_cast<LV2_Worker_Schedule*>(features[i]->data);
    if (std::strcmp(features[i]->URI, LV2_LOG__log) == 0) synth->logger.log = static_cast<LV2_Log_Log*>(features[i]->data);
  }
  // Done before the checks below, because they report their failures through the logger.
  lv2_log_logger_set_map(&synth->logger, synth->map);
  if (synth->map == nullptr) {
    logError(*synth, "the host offers no URID map");
    return nullptr;
  }
  if (rate != kSampleRate) {
    logError(*synth, "the song's instruments play at 44100 Hz only; the host runs at " + std::to_string(static_cast<long>(rate)) +
                         " Hz (set it to 44100 Hz)");
    return nullptr;
  }
  LV2_URID_Map& m = *synth->map;
  auto urid = [&](const char* uri) { return m.map(m.handle, uri); };
  synth->uris = {urid(LV2_ATOM__Int),       urid(LV2_ATOM__Object),      urid(LV2_ATOM__Blank),    urid(LV2_ATOM__Path),
                 urid(LV2_ATOM__URID),      urid(LV2_MIDI__MidiEvent),   urid(LV2_PATCH__Set),     urid(LV2_PATCH__property),
                 urid(LV2_PATCH__value),    urid(kSongUri),              urid(kChannelUri)};
  // From here the host's handle owns the object, until cleanup() deletes it.
  return synth.release();
}

// Stores the pointers only; the buffers are read and written in run().
void connectPort(LV2_Handle handle, uint32_t port, void* data) {
  Synth& synth = *static_cast<Synth*>(handle);
  switch (port) {
    case kControl: synth.control = static_cast<const LV2_Atom_Sequence*>(data); break;
    case kLeft: synth.left = static_cast<float*>(data); break;
    case kRight: synth.right = static_cast<float*>(data); break;
    case kLatency: synth.latency = static_cast<float*>(data); break;
    default: break;
  }
}

void run(LV2_Handle handle, uint32_t frames) {
  Synth& synth = *static_cast<Synth*>(handle);
  if (synth.latency != nullptr) *synth.latency = static_cast<float>(InstrumentPlayer::kLatencyFrames);
  if (synth.control != nullptr) {
    // MIDI goes into the player's queue ahead of the player's run below, which covers the same
    // frames. A patch message only starts a load, whose result comes back later through
    // workResponse().
    LV2_ATOM_SEQUENCE_FOREACH(synth.control, event) {
      const LV2_Atom& body = event->body;
      if (body.type == synth.uris.midiEvent) {
        // The event's time counts from the start of this run, as midi() expects.
        synth.player.midi(event->time.frames, static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&body)), body.size);
      } else if (body.type == synth.uris.atomObject || body.type == synth.uris.atomBlank) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&body);
        if (object->body.otype == synth.uris.patchSet) patchSet(synth, object);
      }
    }
  }
  synth.player.run(synth.left, synth.right, frames);
}

void cleanup(LV2_Handle handle) {
  Synth* synth = static_cast<Synth*>(handle);
  // The player has no destructor that frees its instrument, so it is taken out and deleted here;
  // deleting null does nothing.
  delete synth->player.swap(nullptr);
  delete synth;
}

// Runs on the worker, where allocating, reading files and freeing cannot hold up the audio. A Load
// builds the instrument and sends its pointer back; a Free ends the life of one that
// workResponse() took out of play.
LV2_Worker_Status work(LV2_Handle handle, LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle respondHandle,
                       uint32_t size, const void* data) {
  Synth& synth = *static_cast<Synth*>(handle);
  WorkMessage message;
  // The message must reach at least the first byte of the path and must fit the struct it is
  // copied into.
  if (size < offsetof(WorkMessage, path) + 1 || size > sizeof message) return LV2_WORKER_ERR_UNKNOWN;
  std::memcpy(&message, data, size);
  // Only size bytes were copied and the rest of the struct is uninitialised, so the last byte
  // received is forced to be the closing zero.
  message.path[size - offsetof(WorkMessage, path) - 1] = '\0';
  if (message.kind == WorkMessage::Free) {
    delete message.instrument;
    return LV2_WORKER_SUCCESS;
  }
  std::string error;
  std::unique_ptr<LoadedInstrument> loaded = LoadedInstrument::load(message.path, message.channel, &error);
  // On failure no response is sent, and the instrument in place goes on playing.
  if (loaded == nullptr) {
    logError(synth, error);
    return LV2_WORKER_ERR_UNKNOWN;
  }
  // Ownership passes with the pointer to workResponse(), which puts the instrument into the
  // player.
  LoadedInstrument* instrument = loaded.release();
  respond(respondHandle, sizeof instrument, &instrument);
  return LV2_WORKER_SUCCESS;
}

// On the audio thread, between runs: the new instrument plays, the old one goes to the worker.
LV2_Worker_Status workResponse(LV2_Handle handle, uint32_t size, const void* data) {
  Synth& synth = *static_cast<Synth*>(handle);
  if (size != sizeof(LoadedInstrument*)) return LV2_WORKER_ERR_UNKNOWN;
  LoadedInstrument* instrument;
  // Copied rather than cast, since the host's buffer need not be aligned for a pointer.
  std::memcpy(&instrument, data, sizeof instrument);
  // The empty path keeps this message down to the header and one zero byte.
  WorkMessage free{};
  free.kind = WorkMessage::Free;
  free.instrument = synth.player.swap(instrument);
  // Deleting could block the audio thread, so the worker does it. The schedule is not null here,
  // because the response stems from a load that was sent through it. The first instrument replaces
  // nothing and needs no message.
  if (free.instrument != nullptr) synth.schedule->schedule_work(synth.schedule->handle, free.size(), &free);
  return LV2_WORKER_SUCCESS;
}

const LV2_State_Map_Path* mapPathFeature(const LV2_Feature* const* features) {
  for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
    if (std::strcmp(features[i]->URI, LV2_STATE__mapPath) == 0) return static_cast<const LV2_State_Map_Path*>(features[i]->data);
  return nullptr;
}

// Saves what is playing rather than what was last asked for, so a request that is still loading,
// or that failed, does not displace a working instrument. With nothing playing, the request itself
// is saved.
LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                      const LV2_Feature* const* features) {
  Synth& synth = *static_cast<Synth*>(handle);
  const LoadedInstrument* playing = synth.player.instrument();
  std::string path = playing != nullptr ? playing->path() : synth.request.path;
  int32_t channel = playing != nullptr ? playing->channel() : synth.request.channel;
  // No song was ever set; storing nothing makes restore() find no path and change nothing.
  if (path.empty()) return LV2_STATE_SUCCESS;
  const LV2_State_Map_Path* mapPath = mapPathFeature(features);
  // The host may turn the path into one that still holds when the session is moved; restore() maps
  // it back. The string it returns is ours to free.
  if (mapPath != nullptr) {
    char* abstract = mapPath->abstract_path(mapPath->handle, path.c_str());
    path = abstract;
    std::free(abstract);
  }
  // The size counts the closing zero, which restore() relies on when it reads the value as a C
  // string.
  store(state, synth.uris.song, path.c_str(), path.size() + 1, synth.uris.atomPath, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
  store(state, synth.uris.channel, &channel, sizeof channel, synth.uris.atomInt, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
  return LV2_STATE_SUCCESS;
}

// Restores are never concurrent with run(), so the instrument is built and put in place here.
LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
                         const LV2_Feature* const* features) {
  Synth& synth = *static_cast<Synth*>(handle);
  size_t size;
  uint32_t type, flags;
  const void* path = retrieve(state, synth.uris.song, &size, &type, &flags);
  // This overwrites size, so the check further down measures the channel and not the path.
  const void* channel = retrieve(state, synth.uris.channel, &size, &type, &flags);
  if (path == nullptr) return LV2_STATE_SUCCESS;  // nothing was saved: keep what plays
  std::string absolute = static_cast<const char*>(path);
  const LV2_State_Map_Path* mapPath = mapPathFeature(features);
  if (mapPath != nullptr) {
    char* mapped = mapPath->absolute_path(mapPath->handle, absolute.c_str());
    absolute = mapped;
    std::free(mapped);
  }
  int32_t number = 0;
  // A channel that is absent or has another size leaves 0, the song's first channel.
  if (channel != nullptr && size == sizeof number) std::memcpy(&number, channel, sizeof number);
  if (absolute.size() >= kMaxPath) return LV2_STATE_ERR_UNKNOWN;
  // Recorded before loading, so that a later change of the channel alone loads this song, and
  // save() keeps the setting even if the load fails with nothing playing.
  std::memcpy(synth.request.path, absolute.c_str(), absolute.size() + 1);
  synth.request.channel = number;

  std::string error;
  std::unique_ptr<LoadedInstrument> loaded = LoadedInstrument::load(absolute, number, &error);
  if (loaded == nullptr) {
    logError(synth, error);
    return LV2_STATE_ERR_UNKNOWN;
  }
  // Reached only after a successful load, so a failed restore leaves the old instrument in place.
  // The old one can be freed right here, as no run is under way.
  delete synth.player.swap(loaded.release());
  return LV2_STATE_SUCCESS;
}

// The host asks by URI for the optional interfaces. The tables are static because the host keeps
// using the pointers after the call.
const void* extensionData(const char* uri) {
  static const LV2_Worker_Interface worker = {work, workResponse, nullptr};
  static const LV2_State_Interface state = {save, restore};
  if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
  return nullptr;
}

// The two nulls are activate and deactivate: the plugin does no work at either point, and what the
// player has queued or rendered is kept across them.
const LV2_Descriptor kDescriptor = {kPluginUri, instantiate, connectPort, nullptr, run, nullptr, cleanup, extensionData};

}  // namespace

// Hosts count the index up from 0 until they get null, so this library offers one plugin.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &kDescriptor : nullptr; }
