#pragma once
// A polyphonic synthesizer driven only through queued commands: node graphs at
// instrument level and in each of 32 voices, note handling and the block render.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "synth/BufferPool.h"
#include "synth/CommandQueue.h"
#include "synth/InstrumentModulatorSplit.h"
#include "synth/NodeGraph.h"
#include "synth/SignalBuffer.h"
#include "synth/SynthCommands.h"

class Voice;
class VoiceTeam;

class Instrument {
 public:
  static constexpr int kVoiceCount = 32;
  static constexpr int kAudioSlots = 30;
  static constexpr int kAudioOutput = 29;
  static constexpr int kModulationSlots = 16;
  static constexpr int kMaxHeldNotes = 32;
  // Settings record slots (section 3), in the order the song writes them.
  enum Setting : int { kPlayMode = 1, kGlideTime, kGlideCurve, kLegatoThreshold, kVelocityMode };

  Instrument();
  ~Instrument();  // the voices go first, then the graphs, then the pool they borrow
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  void setSampleRate(float rate);
  void setBlockSize(int frames);

  void queueNoteOn(int note, int velocity);
  void queueNoteOff(int note);
  void queueAllNotesOff();
  void queueParameter(int id, float value);
  void queueNodeCommand(const NodeCommand& command);
  void queueModulation(const ModulationCommand& command);
  void queueClearGraphs();
  void queuePitchBend(float value);
  void queueModWheel(float value);

  // Executes every queued command in order, holding the queue mutex throughout.
  void drainCommands();
  // One-time preparation of every node after the graphs are built.
  void prepareNodes();
  // Drains, then adds one block of this instrument's output into dest.
  void renderBlock(SignalBuffer& dest);
  // The parallel render's block step, with the voices on voiceTeam: as renderBlock, except
  // that the instrument's part after the voices (its audio graph and what only that graph
  // reads) may be left for the next call, which runs it beside its own voices, or for
  // completeBlock. dest must stay until then. The bytes are those of renderBlock.
  void renderBlockPipelined(SignalBuffer& dest);
  // Runs the part of the latest block that renderBlockPipelined left, if any.
  void completeBlock();

  float tempoBpm = 0.0f;
  float beatsPerSecond = 0.0f;
  float songBeat = 0.0f;
  bool active = false;
  int32_t playMode = 0;
  float glideTime = 0.0f;
  float glideCurve = 0.0f;
  int32_t legatoThreshold = 0;
  int32_t velocityMode = 0;
  std::unique_ptr<BufferPool> pool;  // before the graphs that borrow it
  CommandQueue commands;
  NodeGraph audioGraph;
  NodeGraph modulationGraph;
  std::array<std::unique_ptr<Voice>, kVoiceCount> voices;  // after the graphs, so destroyed first
  Voice* lastVoice = nullptr;
  float sampleRate = 44100.0f;
  int32_t blockSize = 256;
  int32_t heldNotes[kMaxHeldNotes] = {};
  int32_t heldCount = 0;
  float pitchBendTarget = 0.0f;
  float pitchBend = 0.0f;
  float modWheelTarget = 0.0f;
  float modWheel = 0.0f;
  std::unique_ptr<SignalBuffer> tailBuffer;  // made after the voices: it draws its seed after theirs
  bool tailPending = false;
  float outputLevel = 0.0f;
  float silenceTime = 0.0f;
  // Counts note starts so that the longest-running voice can be stolen.
  int64_t noteStarts = 0;
  // Helpers a parallel render lends the instrument for its voices; null renders them here.
  VoiceTeam* voiceTeam = nullptr;
  // Without a team, voices render in lock-step, up to four at a time (Voice::renderTogether),
  // once they know their noise draws; off, one after another on the pool blocks. The bytes
  // are the same.
  bool voicesInLockStep = true;

 private:
  // What a block leaves for after its voices, with what that part needs of its block.
  struct GraphPart {
    SignalBuffer* dest = nullptr;  // null: nothing left
    float songBeat = 0.0f;         // the instrument graph's effects and modulators follow the song
    int activeVoices = 0;
    bool split = false;  // the modulators the voices do not read are still to run
  };
  enum class Modulators { kAll, kVoiceSide, kGraphSide };

  void renderBlockStep(SignalBuffer& dest, bool pipelined);
  void processModulators(Modulators which);
  void renderGraphPart(const GraphPart& part, bool overlapped);
  // Draws the noise of the pending part's pool blocks ahead, before the voices beside it take theirs.
  void reserveGraphNoise();
  void execute(const CommandRecord& record);
  void executeNodeCommand(const NodeCommand& command);
  void executeParameter(int id, float value);
  void executeModulation(const ModulationCommand& command);
  void executeSetting(int number, float value);
  void clearGraphs();

  void noteOn(int note, int velocity);
  void noteOff(int note);
  void allNotesOff();
  Voice* findVoice(int note);
  void startVoice(Voice* voice, int note, int velocity, bool glide);
  void renderTail(Voice* voice);
  void pushHeld(int note);
  void removeHeld(int note);

  static constexpr int kBlockFrames = 256;
  InstrumentModulatorSplit modulatorSplit_;
  // The voice team's sum of a block's voices, both channels.
  std::array<float, 2 * kBlockFrames> teamSum_ = {};
  bool graphsChanged_ = true;  // the split and the graph's noise draws are to be found again
  GraphPart pending_;
  // Per pool block: the denormal noise the instrument audio graph draws in one block, known
  // once it has run in place after the latest change; and the pending part's seeds.
  std::vector<uint32_t> graphDraws_;
  std::vector<uint32_t> graphSeeds_;
  bool graphDrawsKnown_ = false;
};
