#include "synth/VoiceTeam.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "synth/Voice.h"

namespace {

// A helper spins this long for the next block (the leader's part of a block between two
// hand-outs takes some microseconds, an instrument's effects some tens) before it sleeps
// until the next hand-out; the leader as long for the voices still rendering. Sleeping
// keeps a busy machine's processors for the threads that have work.
constexpr auto kSpinTime = std::chrono::microseconds(30);

// Counts the pauses of a spin and says when its time is up (the clock is read every 64).
// Every 64 pauses it also yields: on a machine with more runnable threads than processors,
// the thread a spin waits for (a leader, or a helper holding a voice) may be the one waiting
// for this processor; with nothing else to run the yield returns at once.
class Spin {
 public:
  bool goOn() {
    if ((++spins_ & 63) == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (spins_ == 64) end_ = now + kSpinTime;
      if (now > end_) return false;
      std::this_thread::yield();
    }
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    return true;
  }
  void restart() { spins_ = 0; }

 private:
  int spins_ = 0;
  std::chrono::steady_clock::time_point end_;
};

constexpr uint64_t kTaskBits = 0xFFFFFFFFu;

// A number for the calling thread, from 1, that stays with it.
int threadNumber() {
  static std::atomic<int> last{0};
  thread_local const int number = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return number;
}

int64_t nanosecondsNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void VoiceTeam::handOut(Voice* const* voices, const int* voiceIndices, int count, int frames, bool leaderBusy,
                        SignalBuffer* sum) {
  std::copy(voices, voices + count, voices_);
  std::copy(voiceIndices, voiceIndices + count, voiceIndices_);
  count_ = count;
  // Voices go out in pairs, which cost less than two voices, while the team has fewer than
  // half as many members free to take them; with more, one at a time, so that the last one
  // ends sooner (the render of the slowest instrument waits for it).
  const int takers = helpers_.load(std::memory_order_relaxed) + (leaderBusy ? 0 : 1);
  voicesPerTask_ = count > 2 * takers ? 2 : 1;
  tasks_ = (count + voicesPerTask_ - 1) / voicesPerTask_;
  frames_ = frames;
  const int64_t work = workNanos_.load(std::memory_order_relaxed);
  const int64_t longest = longestNanos_.load(std::memory_order_relaxed);
  const int tasks = tasks_ + (leaderBusy ? 1 : 0);
  membersWanted_.store(longest > 0 ? static_cast<int>(std::min<int64_t>(tasks, (work + longest - 1) / longest)) : tasks,
                       std::memory_order_relaxed);
  workNanos_.store(0, std::memory_order_relaxed);
  longestNanos_.store(0, std::memory_order_relaxed);
  handedOutAt_ = leaderBusy ? nanosecondsNow() : 0;
  // A task goes to one member first, so that its voices stay with one thread and their state
  // in that thread's cache: by its first voice v, to the member whose thread rendered v
  // last, else to member v mod members or, while the leader is busy, to one of the helpers.
  memberThreads_[0].store(threadNumber(), std::memory_order_relaxed);
  const int members = 32 - __builtin_clz(members_.load(std::memory_order_relaxed));
  const int first = leaderBusy && members > 1 ? 1 : 0;
  int threads[kMaxMembers];
  for (int m = 0; m < members; ++m) threads[m] = memberThreads_[m].load(std::memory_order_relaxed);
  uint32_t preferred[kMaxMembers] = {};
  for (int t = 0; t < tasks_; ++t) {
    const int v = voiceIndices[voicesPerTask_ * t];
    const int last = lastThreads_[v].load(std::memory_order_relaxed);
    const int* owner = std::find(threads + first, threads + members, last);
    preferred[last != 0 && owner != threads + members ? owner - threads : first + v % (members - first)] |= 1u << t;
  }
  for (int m = 0; m < kMaxMembers; ++m) preferred_[m].store(preferred[m], std::memory_order_relaxed);
  const uint64_t generation = (handOut_.load(std::memory_order_relaxed) >> 32) + 1;
  sum_.start(static_cast<uint32_t>(generation), count, sum);
  const uint64_t unclaimed = (uint64_t{1} << tasks_) - 1;
  handOut_.store(generation << 32 | unclaimed, std::memory_order_release);
  handOut_.notify_all();
}

void VoiceTeam::finish() {
  if (handedOutAt_ != 0) countTask(nanosecondsNow() - handedOutAt_);
  uint32_t generation;
  for (int task; (task = claim(0, generation)) >= 0;) renderTask(task, generation);
  Spin spin;
  while (!sum_.complete())
    if (!spin.goOn()) sum_.wait();
}

int VoiceTeam::claim(int member, uint32_t& generation) {
  uint64_t word = handOut_.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t left = static_cast<uint32_t>(word & kTaskBits);
    if (left == 0) return -1;
    // Its own voices first, then any voice left.
    const uint32_t own = left & preferred_[member].load(std::memory_order_relaxed);
    const int task = __builtin_ctz(own ? own : left);
    if (handOut_.compare_exchange_weak(word, word & ~(uint64_t{1} << task), std::memory_order_acq_rel,
                                       std::memory_order_acquire)) {
      generation = static_cast<uint32_t>(word >> 32);
      return task;
    }
  }
}

void VoiceTeam::countTask(int64_t nanos) {
  workNanos_.fetch_add(nanos, std::memory_order_relaxed);
  int64_t longest = longestNanos_.load(std::memory_order_relaxed);
  while (nanos > longest && !longestNanos_.compare_exchange_weak(longest, nanos, std::memory_order_relaxed)) {
  }
}

void VoiceTeam::renderTask(int task, uint32_t generation) {
  const int64_t start = nanosecondsNow();
  const int voice = voicesPerTask_ * task;
  const int n = std::min(voicesPerTask_, count_ - voice);
  SignalBuffer* outputs[2];
  Voice::renderTogether(voices_ + voice, n, frames_, outputs);
  countTask(nanosecondsNow() - start);
  for (int i = voice; i < voice + n; ++i) lastThreads_[voiceIndices_[i]].store(threadNumber(), std::memory_order_relaxed);
  sum_.rendered(generation, voice, n, outputs);
}

void VoiceTeam::close() {
  open_.store(false, std::memory_order_release);
  // Wakes the sleeping helpers: the hand-out word changes generation, with nothing to claim.
  const uint64_t generation = (handOut_.load(std::memory_order_relaxed) >> 32) + 1;
  handOut_.store(generation << 32, std::memory_order_release);
  handOut_.notify_all();
}

void VoiceTeam::help() {
  // Takes the lowest free member number; the leader is member 0.
  uint32_t bits = members_.load(std::memory_order_relaxed);
  int member;
  do {
    member = __builtin_ctz(~bits);
    if (member >= kMaxMembers) return;
  } while (!members_.compare_exchange_weak(bits, bits | 1u << member, std::memory_order_relaxed));
  memberThreads_[member].store(threadNumber(), std::memory_order_relaxed);
  helpers_.fetch_add(1, std::memory_order_relaxed);
  Spin spin;
  while (isOpen()) {
    const uint64_t seen = handOut_.load(std::memory_order_acquire);
    uint32_t generation;
    const int task = claim(member, generation);
    if (task >= 0) {
      renderTask(task, generation);
      spin.restart();
    } else if (!spin.goOn()) {
      handOut_.wait(seen, std::memory_order_acquire);  // until the next hand-out or the close
      spin.restart();
    }
  }
  memberThreads_[member].store(0, std::memory_order_relaxed);
  helpers_.fetch_sub(1, std::memory_order_relaxed);
  members_.fetch_and(~(1u << member), std::memory_order_relaxed);
}
