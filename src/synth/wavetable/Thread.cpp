#include "synth/wavetable/Thread.h"

#include <cfenv>

#include "platform/ThreadPriority.h"

Thread::~Thread() { stopAndWait(); }

void Thread::start() {
  if (thread_.joinable()) thread_.join();  // a body that ended on its own
  running_.store(true, std::memory_order_release);
  thread_ = std::thread(&Thread::startRoutine, this);
}

void Thread::startRoutine() {
  platform::setLowestThreadPriority();
  // A new thread inherits its creator's rounding mode; the main thread truncates.
  std::fesetround(FE_TONEAREST);
  run();
  running_.store(false, std::memory_order_release);
}

void Thread::stopAndWait() {
  if (running()) {
    stopRequested_.store(true, std::memory_order_release);
    while (running()) std::this_thread::yield();
    stopRequested_.store(false, std::memory_order_release);
  }
  if (thread_.joinable()) thread_.join();
}
