#pragma once
// The worker of one note bank: makes the bank's pending tables, front first, until the
// queue is empty or a stop is requested.

#include "synth/wavetable/Thread.h"

class WavetableBank;

class WavetableGeneratorThread : public Thread {
 public:
  explicit WavetableGeneratorThread(WavetableBank* bank) : bank_(bank) {}
  // The body reads this object, so it must have returned before the object goes.
  ~WavetableGeneratorThread() override { stopAndWait(); }

  void run() override;

 private:
  WavetableBank* bank_;
};
