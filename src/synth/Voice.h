#pragma once
// One of an instrument's 32 voices: private copies of the voice graphs, the pitch
// signal its oscillators follow, the glide engine and an output DC blocker.

#include <cstdint>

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

 private:
  // The output's DC blocker, in place: y = x - s, then s += coefficient * y, per channel.
  void blockDc(SignalBuffer& out);
};
