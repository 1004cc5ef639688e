/*
 * Plays a song's instruments one at a time on given notes and turns the results into warnings.
 * playInstrument builds a fresh song, queues the events block by block, keeps the 16-bit samples
 * and counts clipped frames and voices that do not end; instrumentWarnings puts those results into
 * words. songInstrumentWarnings runs both on each channel with one test note, then adds
 * routeWarnings, which renders nothing and only compares the queued modulation routes with the
 * nodes present. A song is unpacked before its instruments are built, and built before anything is
 * queued.
 */
#include "InstrumentPlay.h"

#include <algorithm>
#include <cfenv>
#include <cstdlib>

#include "base/RoundingMode.h"
#include "contentc/SongNames.h"
#include "music/Song.h"
#include "music/SongRenderer.h"
#include "music/SongSequencer.h"
#include "synth/Instrument.h"
#include "synth/Node.h"
#include "synth/ParameterId.h"
#include "synth/Voice.h"

namespace {

constexpr int kEndlessSeconds = 60;  // after the tail: a voice still sounding then never ends

int soundingVoices(const Instrument& instrument) {
  int n = 0;
  for (const auto& voice : instrument.voices) n += voice->isActive();
  return n;
}

// Takes the routes the sequencer gives each channel's instrument, and nothing else.
struct RouteRecorder {
  std::vector<ModulationCommand> routes;
  // Node and parameter settings play no part in the route check, but the players handed to
  // queueSongInstruments need these methods too.
  void queueNodeCommand(const NodeCommand&) {}
  void queueParameter(int, float) {}
  void queueModulation(const ModulationCommand& route) { routes.push_back(route); }
};

// Routes into a modulation slot their target lacks: the node drops them, so they do nothing.
std::string routeWarnings(const PackedSong& packed, const std::string& name) {
  SongPtr song(createSong(packed));
  unpackSong(song.get());
  song->instruments = buildSongInstruments(song.get());
  // One recorder per channel. The vector has its full size before the addresses are taken, as
  // growing it later would leave the pointers dangling.
  std::vector<RouteRecorder> recorders(static_cast<size_t>(song->channelCount));
  std::vector<RouteRecorder*> players;
  for (RouteRecorder& r : recorders) players.push_back(&r);
  queueSongInstruments(song.get(), players.data());
  std::string out;
  for (int c = 0; c < song->channelCount; ++c) {
    const Instrument& instrument = *song->instruments[c];
    for (const ModulationCommand& route : recorders[static_cast<size_t>(c)].routes) {
      const int section = sectionOf(route.targetId), slot = nodeOf(route.targetId);
      const int input = modulationSlotOf(route.targetId);
      // Section 0 is looked up in the first voice's graph and section 1 in the instrument's own; a
      // route to another section finds no node and is reported.
      const Node* node = section == 0   ? instrument.voices[0]->audioGraph.lookup(withinSection(route.targetId))
                         : section == 1 ? instrument.audioGraph.lookup(withinSection(route.targetId))
                                        : nullptr;
      // Modulation slots count from 1: on a node with two, inputs 1 and 2 pass, while 0 and 3 get
      // a warning.
      if (node && input >= 1 && input <= node->modulationCount) continue;
      std::string what = ", which holds no node";
      if (node) {
        // A type code without a known name is shown by its number.
        const SongNodeType* type = songNodeTypeByCode(section, slot, node->typeCode);
        what = " (" + (type ? type->name : "type " + std::to_string(node->typeCode)) + "), which has " +
               (node->modulationCount == 0 ? std::string("no modulation slots")
                                           : "modulation slots 1-" + std::to_string(node->modulationCount));
      }
      out += name + ": channel " + std::to_string(c) + ": warning: route=" + std::to_string(section) + "." +
             std::to_string(slot) + "." + std::to_string(input) + " (of modulation node " +
             std::to_string(nodeOf(route.sourceId)) + ") reaches modulation slot " + std::to_string(input) + " of " +
             songSectionName(section) + " slot " + std::to_string(slot) + what + ": the route does nothing\n";
    }
  }
  return out;
}

}  // namespace

// The channel must be one the song has, and the events must be sorted, since the length comes from
// the last one. Each call has its own song, so no voice or setting carries over from an earlier
// play.
InstrumentPlay playInstrument(const PackedSong& packed, int channel, const std::vector<NoteEvent>& events, double tail) {
  ScopedRounding truncating(FE_TOWARDZERO);  // as the show renders
  SongPtr song(createSong(packed));
  unpackSong(song.get());
  song->instruments = buildSongInstruments(song.get());  // destroyed with the song
  Instrument* instrument = song->instruments[channel];

  // Each event is queued for the block that contains its frame.
  const int64_t end = (events.empty() ? 0 : events.back().frame) + static_cast<int64_t>(tail * kSongSampleRate);
  // The division rounds down and the 1 adds the block that holds the end frame: with blocks of 100
  // frames, an end at 250 takes 3 blocks and an end at 300 takes 4. The samples therefore run a
  // little past the tail.
  const int32_t blocks = static_cast<int32_t>(end / kSongBlockFrames + 1);
  InstrumentPlay play;
  play.samples.resize(static_cast<size_t>(blocks) * kSongBlockFrames * 2);
  SignalBuffer mix;
  mix.init(2, kSongBlockFrames);
  size_t next = 0;
  int16_t* out = play.samples.data();
  for (int32_t b = 0; b < blocks; ++b) {
    // The block's end is exclusive: with blocks of 100 frames, an event at frame 99 goes into
    // block 0 and one at 100 into block 1. Since next only moves forward, an event out of order
    // would be queued late.
    const int64_t blockEnd = static_cast<int64_t>(b + 1) * kSongBlockFrames;
    for (; next < events.size() && events[next].frame < blockEnd; ++next) {
      if (events[next].on) {
        instrument->queueNoteOn(events[next].note, events[next].velocity);
      } else {
        instrument->queueNoteOff(events[next].note);
      }
    }
    // The single instrument is passed as an array of one, and the returned pointer is where the
    // next block's samples go.
    out = renderMixedBlock(&instrument, 1, mix, song->masterGain, out, &play.nonFiniteSamples);
  }
  // A long release may outlast the tail: the voices get up to a minute more, unwritten.
  int16_t scratch[2 * kSongBlockFrames];
  // Stops as soon as no voice sounds, so an instrument that releases in time costs no extra
  // blocks. Writing to scratch keeps the length of samples as it was.
  for (int32_t b = 0; b < kEndlessSeconds * kSongSampleRate / kSongBlockFrames && soundingVoices(*instrument) > 0; ++b)
    renderMixedBlock(&instrument, 1, mix, song->masterGain, scratch, &play.nonFiniteSamples);
  play.endlessVoices = soundingVoices(*instrument);
  // A frame counts once even if both sides reach the limit. The samples widen to int before abs,
  // so -32768 becomes 32768 without overflow.
  for (size_t i = 0; i < play.samples.size(); i += 2)
    play.clippedFrames += std::abs(play.samples[i]) >= 32767 || std::abs(play.samples[i + 1]) >= 32767;
  return play;
}

std::string instrumentWarnings(const InstrumentPlay& play, const std::string& prefix) {
  std::string out;
  // One nonzero sample on either side is enough to keep this warning away.
  if (std::all_of(play.samples.begin(), play.samples.end(), [](int16_t s) { return s == 0; }))
    out += prefix + "every sample is 0: the instrument plays silence (check that each node reads the one before it, "
                    "as a Filter without in0 hears nothing, and that the voice's output at slot 32 and the "
                    "instrument's at slot 29 read the chain; then the gains in dB)\n";
  const int n = play.endlessVoices;
  if (n > 0)
    out += prefix + std::to_string(n) + (n == 1 ? " voice still sounds " : " voices still sound ") +
           "a minute after the last note ended: a voice ends when its ASDRGain has released (give it releaseTime "
           "and the attackCurve, decayCurve and releaseCurve; a curve of 0 never gets there)\n";
  if (play.clippedFrames > 0)
    out += prefix + std::to_string(play.clippedFrames) + " of " + std::to_string(play.samples.size() / 2) +
           " frames clip: lower the gains (Mixer1 gain0 in dB, the master-gain)\n";
  return out;
}

std::string songInstrumentWarnings(const PackedSong& song, const std::string& file) {
  // Note 60 goes on at frame 0 and off one second later; with the tail of 2.0 each channel is kept
  // for three seconds.
  const std::vector<NoteEvent> note = {{0, true, 60, 100}, {kSongSampleRate, false, 60, 0}};
  const std::string name = file.empty() ? "the built-in song" : file;
  std::string out;
  for (int c = 0; c < song.channelCount; ++c)
    out += instrumentWarnings(playInstrument(song, c, note, 2.0), name + ": channel " + std::to_string(c) + ": warning: ");
  return out + routeWarnings(song, name);
}
