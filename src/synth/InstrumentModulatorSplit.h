#pragma once
// Which of an instrument's modulators its voices read. The modulators fall into groups that
// share no connection. A group that a voice reads must run before the voices; the other
// groups may wait until the instrument's own audio graph runs, which lets a parallel render
// run that graph beside the next block's voices. Processing the groups at different times
// gives the values of processing all modulators in slot order, as nothing connects them.

#include <array>

class Node;
class NodeGraph;
class Voice;

class InstrumentModulatorSplit {
 public:
  static constexpr int kSlots = 16;

  // Reads the connections and modulation routes of the instrument's modulators, of `voice`
  // (every voice of an instrument has the same graphs) and of the instrument audio graph.
  void survey(const NodeGraph& modulators, const Voice& voice, const NodeGraph& audio);

  // The group of modulator `slot` is read by the voices.
  bool voicesRead(int slot) const { return voicesRead_[slot]; }
  // No group is read both by the voices and by the instrument audio graph, so the audio
  // graph of a block can run after the next block's voice-side modulators.
  bool separable() const { return separable_; }

 private:
  std::array<bool, kSlots> voicesRead_ = {};
  bool separable_ = false;
};
