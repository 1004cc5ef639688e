// plugin-play-midi: plays tracks of a MIDI file into the LV2 instrument through the test
// host, one instance per track, as a sequencer would in runs of 128 frames, and writes the
// sum as a 16-bit WAV at 44100 Hz with the plugin's reported latency taken out.
// usage: plugin-play-midi BUNDLE SONG FILE.mid OUT.wav TRACK:CHANNEL...

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "contentc/MidiFile.h"
#include "contentc/TextFile.h"
#include "music/Song.h"
#include "music/WavWriter.h"
#include "plugin/Lv2TestHost.h"

namespace {

constexpr uint32_t kPeriod = 128;
constexpr double kTailSeconds = 2.0;

int fail(const std::string& message) {
  std::fprintf(stderr, "plugin-play-midi: %s\n", message.c_str());
  return 1;
}

struct Part {
  std::unique_ptr<Instance> instance;
  // Kept in file order, which has to be ascending by frame, because next only moves forward.
  std::vector<std::pair<int64_t, MidiEvent>> events;  // at frames
  size_t next = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return fail("usage: plugin-play-midi BUNDLE SONG FILE.mid OUT.wav TRACK:CHANNEL...");
  const std::string bundle = argv[1], song = argv[2], midiPath = argv[3], out = argv[4];
  std::string bytes, error;
  MidiFile file;
  if (!readTextFile(midiPath, &bytes)) return fail("cannot read " + midiPath);
  if (!readMidiFile(std::vector<uint8_t>(bytes.begin(), bytes.end()), &file, &error)) return fail(midiPath + ": " + error);

  // One tempo for the whole file, as the songs have.
  double microsecondsPerQuarter = 500000.0;
  // The first tempo event of the first track wins. Without one the default remains, half a second
  // per quarter or 120 quarters a minute.
  for (const MidiEvent& e : file.tracks[0].events)
    if (e.kind == MidiEvent::Meta && e.status == kMidiTempo && e.data.size() == 3) {
      // The most significant byte comes first: 0x07, 0xA1, 0x20 gives 500000.
      microsecondsPerQuarter = e.data[0] << 16 | e.data[1] << 8 | e.data[2];
      break;
    }
  // At 480 ticks per quarter and 500000 microseconds, tick 480 is 0.5 seconds, or frame 22050.
  // Fractions of a frame are dropped.
  auto frameOf = [&](int64_t tick) {
    return static_cast<int64_t>(static_cast<double>(tick) * microsecondsPerQuarter / file.ticksPerQuarter * 1e-6 *
                                kSongSampleRate);
  };

  Host host(bundle);
  if (host.plugin() == nullptr) return fail("no urn:sillow:synth in " + bundle);
  std::vector<Part> parts;
  int64_t end = 0;
  for (int i = 5; i < argc; ++i) {
    int track = 0, channel = 0;
    // Tracks count from 1 on the command line, so 2:0 takes file.tracks[1]. The channel goes to
    // the plugin only; it does not filter the track's events.
    if (std::sscanf(argv[i], "%d:%d", &track, &channel) != 2 || track < 1 || track > static_cast<int>(file.tracks.size()))
      return fail(std::string("bad TRACK:CHANNEL ") + argv[i]);
    Part part;
    part.instance = std::make_unique<Instance>(host, kSongSampleRate);
    if (!part.instance->ok()) return fail("the plugin did not instantiate");
    SavedState state;
    // The extra byte is the string's terminator, which counts as part of an atom path.
    state.values[host.map("urn:sillow:synth#song")] = {host.map(LV2_ATOM__Path),
                                                       std::vector<uint8_t>(song.c_str(), song.c_str() + song.size() + 1)};
    state.values[host.map("urn:sillow:synth#channel")] = {
        host.map(LV2_ATOM__Int), std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&channel), reinterpret_cast<uint8_t*>(&channel + 1))};
    // The song arrives as a state before the first run, because this program never calls work or
    // respond and a scheduled request would stay in the queue.
    part.instance->restore(state);
    const MidiTrack& events = file.tracks[static_cast<size_t>(track - 1)];
    for (const MidiEvent& e : events.events)
      if (e.kind == MidiEvent::Channel) part.events.push_back({frameOf(e.tick), e});
    end = std::max(end, frameOf(events.endTick));
    parts.push_back(std::move(part));
  }

  // The additional 256 frames let a latency of up to 256 be removed below without shortening the
  // two-second tail.
  const int64_t frames = end + static_cast<int64_t>(kTailSeconds * kSongSampleRate) + 256;
  std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  // Parts play one after another, each from frame 0 to the end, and are then added to the sum.
  for (Part& part : parts) {
    for (int64_t at = 0; at < frames; at += kPeriod) {
      // The last run may be shorter: 300 frames are played as 128, 128 and 44.
      uint32_t n = static_cast<uint32_t>(std::min<int64_t>(kPeriod, frames - at));
      // An event on a boundary belongs to the later run: frame 128 is sent at offset 0 of the
      // second one. Offsets therefore stay below n.
      for (; part.next < part.events.size() && part.events[part.next].first < at + n; ++part.next) {
        const MidiEvent& e = part.events[part.next].second;
        const uint8_t message[3] = {e.status, e.data1, e.data2};
        part.instance->midi(static_cast<uint32_t>(part.events[part.next].first - at), message);
      }
      part.instance->run(n);
    }
    for (int64_t f = 0; f < frames; ++f) {
      left[static_cast<size_t>(f)] += part.instance->left[static_cast<size_t>(f)];
      right[static_cast<size_t>(f)] += part.instance->right[static_cast<size_t>(f)];
    }
  }

  // What the plugin reports, taken out as a host compensates it.
  const int64_t latency = parts.empty() ? 0 : static_cast<int64_t>(parts[0].instance->latency);
  std::vector<int16_t> samples;
  // One latency serves for the whole sum, since the parts all run the same plugin. If it is 256,
  // frame 256 becomes the file's first.
  for (int64_t f = latency; f < frames; ++f) {
    samples.push_back(songOutputSample(left[static_cast<size_t>(f)], 1.0f));
    samples.push_back(songOutputSample(right[static_cast<size_t>(f)], 1.0f));
  }
  if (!writeWavFile(out, samples.data(), static_cast<int32_t>(samples.size() / 2), error)) return fail(error);
  return 0;
}
