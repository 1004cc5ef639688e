/*
 * Tests for a stop before each table, so one already begun is finished first.
 */
#include "synth/wavetable/WavetableGeneratorThread.h"

#include "synth/wavetable/WavetableBank.h"

void WavetableGeneratorThread::run() {
  while (!stopRequested() && bank_->makeNextPending()) {
  }
}
