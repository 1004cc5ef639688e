#pragma once
// Stereo echo: a tempo-synced or free delay time, feedback given as decay in
// decibels per second, four routings (straight, crossed, two ping-pongs), optional
// high- and low-pass filters inside the feedback path, dry and wet levels.

#include "synth/Node.h"
#include "synth/fx/Filter.h"
#include "synth/fx/LinearRamp.h"
#include "synth/fx/RingBuffer.h"

class Delay : public Node {
 public:
  // Parameter slots, in the order the song writes them.
  enum Param : int {
    kDivision = 1, kTime, kFeedback, kDry, kWet, kRouting, kHighPass, kHighPassCutoff, kLowPass,
    kLowPassCutoff
  };
  enum Routing { kStraight = 0, kCrossed = 1, kPingPong = 2, kPingPongOtherSide = 3 };

  Delay(Instrument* instrument, Voice* voice, int nodeIndex, int section, int typeCode);

  void process() override;
  void setParameter(int index, float value) override;
  void noteOn(int note, int velocity) override;
  // Allocates a new, silent ring of 8 seconds.
  void setSampleRate(float rate) override;
  void setBlockSize(int frames) override;
  bool isSounding(bool query) override;
  float tailTime() override;

  int divisionIndex = 0;  // 0: free time
  float freeTime = 0.0f;  // seconds
  float feedback = 0.0f;  // dB per second of delay
  float dryLevel = 0.0f, wetLevel = 0.0f;  // dB
  int routingMode = kStraight;
  RingBuffer ring;
  LinearRamp readPosition, feedbackGain, dryGain, wetGain;
  Filter highPass, lowPass;
  bool highPassEnabled = false, lowPassEnabled = false;
  bool resetPending = true;

 private:
  float delayTime() const;
  float readPositionAt(int t) const;
  void writeFeedback(const SignalBuffer& in, int c, int points, int length);
  void filterFeedback();
  void writeOutput(const SignalBuffer& in, SignalBuffer& out, int c, int points, int length);

  // Per channel: the enabled feedback filters' sections in one cascade, while they run.
  BiquadChain feedbackLeft_, feedbackRight_;
};
