#pragma once
// Resonant multimode filter: Butterworth low-, high- or band-pass sections made by
// the bilinear transform, an optional peaking section for the resonance and a
// loudness compensation gain. Coefficient updates are placed adaptively inside the
// block and glide per sample.

#include "synth/Node.h"
#include "synth/fx/BiquadChain.h"

class Filter : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kType = 1, kSlope, kCutoff, kResonance, kResonanceWidth, kBandwidth
  };
  enum Type { kLowPass = 0, kHighPass = 1, kBandPass = 2 };

  // Section 0 (a voice's audio graph) turns on key tracking; `peakStage` adds the
  // resonance section (off for the delay's feedback filters).
  Filter(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode, bool peakStage);

  void process() override;
  // Voices' filters of the same segments run their chains side by side in vector lanes.
  void processTogether(Node* const* nodes, int count) override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  void setSampleRate(float rate) override;
  bool isSounding(bool query) override;

  // Sets both chains to the plain design at this frequency, without a glide.
  void designFixed(double frequency);

  int type = kLowPass;
  int slope = 0;  // 0: 6 dB per octave, 1: 12, 2: 24
  double cutoff = 0.0;  // semitones, 69 = 440 Hz
  double resonance = 0.0;  // dB
  double resonanceWidth = 0.0;  // 0 ... 1
  double bandOctaves = 0.0;  // band-pass width
  // The same limits hold for the upper edge, the lower edge and the peak.
  double lowLimit = 20.0, highLimit = 19845.0;
  BiquadChain left, right;
  bool peakStage;
  bool keyTracking;
  bool resetPending = true;
  double lastFrequency = 0.0, lastResonance = 0.0;
  // Compensation gain at the block start; it ramps to each segment end's value.
  float startGain = 0.0f;
  // Samples per coefficient update in the last block (256 down to 1).
  int segmentLength = 256;

 private:
  // The modulated parameters at one sample position; cutoff in semitones as key
  // tracking clamps it.
  struct Settings {
    double frequency, bandwidth, resonance, width, cutoff;
  };

  // A block's run: the input (with its denormal noise), the segments and the gain reached.
  struct Block {
    SignalBuffer* in = nullptr;
    int points = 1, length = 256;
    float gain = 0.0f;
  };
  // process() in steps: false when there is nothing to filter; segment i designed (its
  // settings returned), run through the chains and scaled by the compensation gain.
  bool beginBlock(Block& block);
  Settings designSegment(const Block& block, int i);
  void runSegment(const Block& block, int i);
  void finishSegment(Block& block, int i, const Settings& s);
  void endBlock(const Block& block);
  void renderSegments(Block& block);

  Settings evaluate(int t) const;
  float compensationGain(const Settings& s) const;
  // Fills the sections for these settings and returns how many there are.
  int design(BiquadSection* sections, double rate, const Settings& s) const;
  // Into the current sections (immediate) or the target sections of both chains.
  void designChains(const Settings& s, bool immediate);
  // What a design reads: the settings, the node's parameters and the rate.
  struct DesignInputs {
    Settings settings;
    double lowLimit, highLimit, rate;
    int type, slope;
    bool peakStage;
    bool sameAs(const DesignInputs& other) const;
  };
  DesignInputs designInputs(const Settings& s) const;
  // The inputs the target sections were last designed from, while they hold that design:
  // the same inputs design them again bit for bit, so the design is skipped.
  DesignInputs targetInputs_{};
  int targetCount_ = 0;
  bool targetHeld_ = false;
  void resetChains();
  void refineSegments(int& points, int& length) const;
};
