#pragma once
// One of an instrument's 32 voices: private copies of the voice graphs, the pitch
// signal its oscillators follow, the glide engine and an output DC blocker.

#include <cstdint>
#include <memory>
#include <vector>

#include "synth/NodeGraph.h"
#include "synth/SignalBuffer.h"
#include "synth/SynthCommands.h"

class Instrument;

class Voice {
 public:
  static constexpr int kAudioSlots = 33;
  static constexpr int kAudioOutput = 32;
  static constexpr int kModulationSlots = 32;

  explicit Voice(Instrument* instrument);
  ~Voice();
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  void setSampleRate(float rate);
  void setBlockSize(int frames);
  void noteOn(int note, int velocity, bool glide);
  void noteOff();
  void glideTo(int note, float time, float curve);
  bool isActive() const;
  // Renders one block and adds it into dest; `fade` ramps the block down to silence.
  void render(SignalBuffer& dest, bool fade);

  // Rendering beside the other voices of the instrument. The voice renders into blocks of
  // its own that stand in for the pool blocks its graph was planned on; each stand-in draws
  // the denormal noise of the pool block it stands for. Before the voices render, in voice
  // order, `takeNoiseAhead` gives each stand-in the pool block's seed and moves that seed on
  // by what this voice draws in a block, as if the voice had rendered on the pool block;
  // then `renderOwn` (`frames` long, the voice sum's length) may run on any thread and
  // returns the block to add into the voice sum (null without an output). `knowsNoiseDraws` is false until the voice has rendered once
  // through `render` since its graph last changed.
  bool knowsNoiseDraws() const { return noiseDrawsKnown_; }
  void takeNoiseAhead();
  // With `sum`, the block is also added into it (as addTo would).
  SignalBuffer* renderOwn(int frames, bool fade, SignalBuffer* sum = nullptr);
  // Renders voices[0 ... count) as renderOwn(frames, false, sum) renders each in turn (their
  // noise taken ahead), outputs[i] voice i's block: up to kLockStep voices at a time in
  // lock-step, node by node, so that a node runs their recursions side by side
  // (Node::processTogether), and their output DC blockers in vector lanes.
  static constexpr int kLockStep = 4;
  static void renderTogether(Voice* const* voices, int count, int frames, SignalBuffer** outputs,
                             SignalBuffer* sum = nullptr);
  void update();
  void setParameter(int section, int id, float value);
  // A null graph means this voice's own modulation graph.
  void addModulation(const ModulationCommand& command, NodeGraph* graph);
  void applyNodeCommand(const NodeCommand& command, NodeGraph* sourceGraph);
  void clear();

  int32_t note = -1;
  int32_t velocity = 0;
  SignalBuffer pitchSignal;
  bool primary = false;
  Instrument* instrument;
  NodeGraph audioGraph;
  NodeGraph modulationGraph;
  float sampleRate = 44100.0f;
  int32_t blockSize = 256;
  float dcState[2] = {0.0f, 0.0f};
  float dcCoefficient = 0.0f;
  float dcCutoff = 5.0f;
  bool held = false;
  bool gated = true;
  bool sounding = false;
  bool glideEnabled = false;
  float glideStart = 0.0f;
  float glidePitch = 0.0f;
  float glideProgress = 0.0f;
  float voiceGlideTime = 1.0f;
  float voiceGlideCurve = 0.5f;
  // Order of the latest note start, used to pick a voice to steal.
  int64_t startedAt = 0;

  // The output's denormal noise (addDenormalNoise's draw) and DC blocker, in place:
  // x += noise, y = x - s, then s += coefficient * y, per channel; with `sum`, y is also
  // added into it. One pass: the filter's recursion leaves the processor time for the rest.
  static void blockDc(SignalBuffer& out, float coefficient, float* state, SignalBuffer* sum);
  // Blocks of 2 ... 4 voices (coefficient and two-channel state each) as blockDc renders
  // them in turn, with a stereo `sum` added into it in that order, their channels in the
  // lanes of two vectors. False, with nothing done, unless every block is stereo, of one
  // length (at most 256) and the sum, if any, too.
  static bool blockDcGroup(SignalBuffer* const* outs, const float* coefficients, float* const* states, int count,
                           SignalBuffer* sum);

 private:
  // A block of this voice standing in for one pool block of the instrument.
  struct StandIn {
    SignalBuffer* pooled;
    std::unique_ptr<float[]> samples;
    SignalBuffer block;  // over `samples`; takes no seed of the program-wide sequence
    uint32_t drawsPerBlock = 0;
    uint32_t drawsAtStart = 0;
    StandIn(SignalBuffer* pooled, int frames);
  };
  struct Binding {
    Node* node;
    int output;
    StandIn* standIn;
  };
  // renderOwn's steps: the pitch signal of the block; after the graphs, the output block
  // with the velocity gain applied (null without an output).
  void preparePitch(int frames);
  SignalBuffer* scaledOutput();
  // Points the audio graph's pooled outputs at the stand-ins, making them on first use.
  void bindStandIns();
  // Points them back at the pool blocks, as the graph's plan and clear expect.
  void unbindStandIns();

  std::vector<std::unique_ptr<StandIn>> standIns_;
  std::vector<Binding> bindings_;
  bool bound_ = false;
  bool noiseDrawsKnown_ = false;
};
