#pragma once
// Threads that render the voices of one instrument side by side, block by block. The
// thread rendering the instrument leads: for each block it hands out that block's voices,
// one at a time, to itself and to whichever helpers have joined (meanwhile it may run the
// previous block's instrument graph), two voices to a task (rendered in lock-step,
// Voice::renderTogether) while few members are free to take them, else one, and spins until every one is rendered and added to the block's voice
// sum; between blocks the helpers spin, so a hand-off costs a few cache-line
// transfers, not a wake-up (only a helper that has waited long sleeps). Helpers may join and
// leave at any block.

#include <atomic>
#include <cstdint>

#include "synth/VoiceSum.h"

class SignalBuffer;
class Voice;

class VoiceTeam {
 public:
  static constexpr int kMaxVoices = 32;
  static constexpr int kMaxMembers = 32;  // the leader and at most 31 helpers

  // Leader: hands out voices[0 ... count) of a block (as renderOwn over `frames`), whose
  // blocks are added to `sum` in voice order, as after one another; then finish() renders
  // what no helper has taken and waits for the rest. The member that renders a task adds its
  // voices, and the rendered ones after them, once the voices before them are in the sum, so
  // the leader meets one block, not the voices' blocks from other threads' caches. On
  // finish's return `sum` and the voices' states are visible to the caller.
  // voiceIndices[i] is voice i's number in its instrument, which picks its thread.
  // `leaderBusy`: the leader has work of its own to do before it joins (the previous block's
  // instrument graph), so the voices go to the helpers first and one more helper is wanted.
  void handOut(Voice* const* voices, const int* voiceIndices, int count, int frames, bool leaderBusy,
               SignalBuffer* sum);
  void finish();

  // Leader: lets helpers join (open) and sends them away once they are done (close).
  void open() { open_.store(true, std::memory_order_release); }
  void close();
  bool isOpen() const { return open_.load(std::memory_order_acquire); }
  // Another helper would shorten the block, going by the latest one (see membersWanted_).
  bool wantsHelp() const {
    return helpers_.load(std::memory_order_relaxed) + 1 < membersWanted_.load(std::memory_order_relaxed);
  }

  // Helper: renders the voices handed out until the team is closed.
  void help();

 private:
  // Claims a task of the current block for `member`, its own ones first; -1 when none is
  // left. `generation` gets the block's.
  int claim(int member, uint32_t& generation);
  void renderTask(int task, uint32_t generation);
  // Adds a task's time to the block's work.
  void countTask(int64_t nanos);

  // Current block's hand-out: generation (high 32 bits) and one bit per task not yet
  // claimed, changed in one step so that a claim always belongs to its block. Task t renders
  // voices voicesPerTask_ t on (the last task fewer when they do not divide).
  alignas(64) std::atomic<uint64_t> handOut_{0};
  std::atomic<uint32_t> preferred_[kMaxMembers] = {};  // per member: the tasks that go to it first
  VoiceSum sum_;
  alignas(64) std::atomic<bool> open_{false};
  std::atomic<int> helpers_{0};
  std::atomic<uint32_t> members_{1};  // one bit per member number taken
  std::atomic<int> memberThreads_[kMaxMembers] = {};  // per member number: its thread's number, 0 when free
  // Per voice of the instrument (by its number there): the number of the thread that rendered it last.
  std::atomic<int> lastThreads_[kMaxVoices] = {};
  // The members worth having: the latest block's work (its voices, and the leader's own
  // part beside them) over its longest task. More would wait; fewer would lengthen the block.
  std::atomic<int> membersWanted_{0};
  // The block's work and longest task so far, in nanoseconds.
  std::atomic<int64_t> workNanos_{0};
  std::atomic<int64_t> longestNanos_{0};
  int64_t handedOutAt_ = 0;  // the leader's clock at the hand-out, when it is busy
  // Written by the leader before it publishes a block, read by whoever claims a voice.
  Voice* voices_[kMaxVoices] = {};
  int voiceIndices_[kMaxVoices] = {};
  int count_ = 0;
  int voicesPerTask_ = 2;
  int tasks_ = 0;
  int frames_ = 0;
};
