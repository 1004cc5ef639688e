#include "synth/VoiceSum.h"

#include <algorithm>

#include "synth/SignalBuffer.h"

void VoiceSum::start(uint32_t block, int count, SignalBuffer* sum) {
  count_ = count;
  sum_ = sum;
  completeState_ = uint64_t{block} << 32 | uint64_t(count) << 1;
  rendered_.store(0, std::memory_order_relaxed);
  state_.store(uint64_t{block} << 32, std::memory_order_relaxed);
}

void VoiceSum::rendered(uint32_t block, int first, int n, SignalBuffer* const* outputs) {
  // Read while these voices are not yet marked, so that the block cannot be over.
  const int count = count_;
  std::copy(outputs, outputs + n, outputs_ + first);
  rendered_.fetch_or(static_cast<uint32_t>(((uint64_t{1} << n) - 1) << first), std::memory_order_seq_cst);
  // One thread adds at a time. One that finds another adding leaves its voices to it: the one
  // adding looks at the rendered voices again once it has let go. The mark, the look at the
  // state, the letting go and the second look are in one total order, so one of the two
  // threads sees the other's step.
  for (;;) {
    uint64_t state = state_.load(std::memory_order_seq_cst);
    // The block is over (these voices were added by another thread), or another is adding.
    if (state >> 32 != block || (state & 1) != 0) return;
    if (!state_.compare_exchange_weak(state, state | 1, std::memory_order_seq_cst)) continue;
    int next = static_cast<int>(state >> 1 & 0xFF);
    const uint32_t rendered = rendered_.load(std::memory_order_acquire);
    for (; next < count && (rendered >> next & 1) != 0; ++next)
      if (outputs_[next]) outputs_[next]->addTo(*sum_);
    state_.store(uint64_t{block} << 32 | uint64_t(next) << 1, std::memory_order_seq_cst);
    if (next == count) {
      state_.notify_one();
      return;
    }
    if ((rendered_.load(std::memory_order_seq_cst) >> next & 1) == 0) return;
  }
}

void VoiceSum::wait() const {
  const uint64_t state = state_.load(std::memory_order_acquire);
  if (state != completeState_) state_.wait(state, std::memory_order_acquire);
}
