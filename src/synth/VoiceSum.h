#pragma once
// The sum of a block's voice blocks in voice order, as when the voices render one after
// another, made by the threads that render them: the thread that renders a voice adds it,
// and the rendered voices after it, once every voice before it is in the sum. So the sum is
// made while the last voices render, and whoever waits for it meets one block instead of
// every voice's block from other threads' caches.

#include <atomic>
#include <cstdint>

class SignalBuffer;

class VoiceSum {
 public:
  static constexpr int kMaxVoices = 32;

  // Starts block `block` (a number that differs from the previous block's) of `count`
  // voices over `sum`, which holds what comes before them. The threads that render the
  // voices must learn of the block after this call (a release that they acquire).
  void start(uint32_t block, int count, SignalBuffer* sum);
  // Voices first ... first + n - 1 of block `block` are rendered into outputs[0 ... n)
  // (null: nothing to add). Each voice of the block once, from any thread.
  void rendered(uint32_t block, int first, int n, SignalBuffer* const* outputs);
  // Every voice is in the sum, and the sum is visible to the caller.
  bool complete() const { return state_.load(std::memory_order_acquire) == completeState_; }
  // Sleeps until the sum may be complete.
  void wait() const;

 private:
  // The block (high 32 bits), the voices added so far (from bit 1) and bit 0 while a thread
  // is adding; and one bit per voice rendered.
  alignas(64) std::atomic<uint64_t> state_{0};
  std::atomic<uint32_t> rendered_{0};
  uint64_t completeState_ = 0;
  int count_ = 0;
  SignalBuffer* sum_ = nullptr;
  SignalBuffer* outputs_[kMaxVoices] = {};
};
