#pragma once
// Drives one effect node through the commands a song uses: the node is created in
// slot 2 of the instrument graph (section 1) or of every voice graph (section 0),
// fed from a stream source in slot 1 and read through a pass-through output;
// modulators sit in the instrument modulation graph. Plus spectrum measurements.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include "synth/Instrument.h"
#include "synth/ParameterId.h"
#include "synth/SignalBuffer.h"
#include "synth/SynthTestNodes.h"
#include "synth/Voice.h"

constexpr double kRate = 44100.0;

struct Stereo {
  std::vector<float> left, right;
};

// Both channels' bits, left then right, folded into one hash (as held hashes are taken).
inline uint64_t hashStereoBits(const Stereo& s) {
  uint64_t hash = kFloatBitsHashStart;
  for (const std::vector<float>* channel : {&s.left, &s.right})
    hash = hashFloatBits(hash, channel->data(), channel->size());
  return hash;
}

inline Stereo silence(size_t frames) { return {std::vector<float>(frames), std::vector<float>(frames)}; }

inline Stereo impulse(size_t frames, float leftValue = 1.0f, float rightValue = 1.0f) {
  Stereo s = silence(frames);
  s.left[0] = leftValue;
  s.right[0] = rightValue;
  return s;
}

inline Stereo sine(size_t frames, double frequency, double amplitude = 0.5) {
  Stereo s = silence(frames);
  for (size_t j = 0; j < frames; ++j)
    s.left[j] = s.right[j] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * j / kRate));
  return s;
}

// Plays a prepared signal block by block; always sounding.
class StreamSource : public Node {
 public:
  explicit StreamSource(int index, Voice* voice = nullptr) : Node(nullptr, voice, index, 1, 0, 0, 1, 0) {}
  void process() override {
    SignalBuffer* out = outputs[0];
    for (int j = 0; j < 256; ++j) {
      size_t k = position + j;
      out->channel[0][j] = k < signal.left.size() ? signal.left[k] : 0.0f;
      out->channel[1][j] = k < signal.right.size() ? signal.right[k] : 0.0f;
    }
    position += 256;
  }
  bool isSounding(bool query) override { return query; }
  Stereo signal;
  size_t position = 0;
};

// A control signal given as a function of the sample time, written with a fixed
// point step, as a modulator of the instrument modulation graph would.
class ControlCurve : public Node {
 public:
  ControlCurve(int index, int step, std::function<double(double)> curve)
      : Node(nullptr, nullptr, index, 2, 0, 0, 1, 0), step(step), curve(std::move(curve)) {}
  void process() override {
    SignalBuffer* out = outputs[0];
    out->setStep(step);
    for (int i = 0; i < out->frameCount; ++i) out->channel[0][i] = static_cast<float>(curve(time + i * out->step));
    out->endValue = static_cast<float>(curve(time + 256));
    time += 256;
  }
  int step;
  std::function<double(double)> curve;
  double time = 0.0;
};

class FxRig {
 public:
  static constexpr int kNodeSlot = 2;

  explicit FxRig(int typeCode, int section = 1) : section(section) {
    instrument.setSampleRate(static_cast<float>(kRate));
    instrument.setBlockSize(256);
    instrument.beatsPerSecond = 2.0f;
    NodeGraph& graph = audioGraph();
    source = new StreamSource(1, voice());
    graph.place(source, 1);
    instrument.queueNodeCommand(createCommand(section, typeCode, kNodeSlot));
    int outputSlot = graph.outputIndex;
    graph.place(new ScalePass(outputSlot), outputSlot);
    instrument.queueNodeCommand(connectCommand(section, 1, 0, kNodeSlot, 0));
    instrument.queueNodeCommand(connectCommand(section, kNodeSlot, 0, outputSlot, 0));
    instrument.drainCommands();
  }

  Voice* voice() { return section == 0 ? instrument.voices[0].get() : nullptr; }
  NodeGraph& audioGraph() { return section == 0 ? instrument.voices[0]->audioGraph : instrument.audioGraph; }
  Node* node() { return audioGraph().slots[kNodeSlot]; }

  // Parameter n (from 1) of the node, as a song's parameter record sets it.
  void set(int parameter, float value) {
    instrument.queueParameter(parameterId(section, kNodeSlot, parameter), value);
    instrument.drainCommands();
  }

  // Routes a control curve in modulator slot `slot` (0-15) to modulation slot m of the node.
  void modulate(int m, int slot, int step, std::function<double(double)> curve, float amount = 1.0f) {
    Node* control = new ControlCurve(slot, step, std::move(curve));
    placeNode(instrument.modulationGraph, control, 2);
    instrument.queueModulation(routeCommand(section, kNodeSlot, m, slot, amount));
    instrument.drainCommands();
  }

  // The voice pitch in note numbers that key tracking reads (voice graphs only).
  void setPitch(float note) {
    instrument.voices[0]->pitchSignal.channel[0][0] = note;
    instrument.voices[0]->pitchSignal.endValue = note;
  }

  void noteOn(int note) { audioGraph().noteOnAll(note, 100); }

  // Processes whole blocks covering the input and returns the node's output.
  Stereo run(const Stereo& input) {
    source->signal = input;
    source->position = 0;
    size_t frames = input.left.size();
    Stereo out = silence(frames);
    for (size_t start = 0; start < frames; start += 256) {
      instrument.modulationGraph.process();
      audioGraph().process();
      const SignalBuffer* block = audioGraph().outputNode()->outputs[0];
      for (size_t j = 0; j < 256 && start + j < frames; ++j) {
        out.left[start + j] = block->channel[0][j];
        out.right[start + j] = block->channel[1][j];
      }
      // The song position moves on as the sequencer moves it.
      instrument.songBeat = static_cast<float>(instrument.songBeat + instrument.beatsPerSecond * (256.0f / 44100.0f));
    }
    return out;
  }

  int section;
  Instrument instrument;
  StreamSource* source;
};

// |sum h[n] e^(-i w n)| at the given frequency.
inline double magnitudeAt(const std::vector<float>& h, double frequency, size_t begin = 0, size_t end = 0) {
  if (end == 0) end = h.size();
  std::complex<double> sum = 0.0;
  double w = 2.0 * std::numbers::pi * frequency / kRate;
  for (size_t n = begin; n < end; ++n) sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n - begin));
  return std::abs(sum);
}

inline double decibels(double x) { return 20.0 * std::log10(x); }

// Magnitude of an analog Butterworth low-pass of order n at the bilinear-warped
// frequency, the reference for the digital designs.
inline double butterworthLowPass(double frequency, double cutoff, int order) {
  double ratio = std::tan(std::numbers::pi * frequency / kRate) / std::tan(std::numbers::pi * cutoff / kRate);
  return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
}

inline double butterworthHighPass(double frequency, double cutoff, int order) {
  double ratio = std::tan(std::numbers::pi * cutoff / kRate) / std::tan(std::numbers::pi * frequency / kRate);
  return 1.0 / std::sqrt(1.0 + std::pow(ratio, 2.0 * order));
}

// Cutoff parameter (semitones, 69 = 440 Hz) for a frequency.
inline float semitonesFor(double frequency) { return static_cast<float>(69.0 + 12.0 * std::log2(frequency / 440.0)); }
