#pragma once
// Base of the worker threads: start, stop request, and the wait for the body to end.
// A started thread runs at the lowest scheduling priority and rounds to nearest, whatever
// the rounding mode of the thread that started it.

#include <atomic>
#include <thread>

class Thread {
 public:
  Thread() = default;
  // Stops and waits for the body first.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The thread body; the base's does nothing.
  virtual void run() {}

  // Runs the body on a new platform thread; the object may be started again once the body
  // has returned.
  void start();
  // Asks the body to return before its next piece of work and yields until it has.
  void stopAndWait();

  bool running() const { return running_.load(std::memory_order_acquire); }
  bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire); }

 private:
  void startRoutine();

  std::thread thread_;
  std::atomic<bool> running_{false};  // from start until the body has returned
  std::atomic<bool> stopRequested_{false};
};
