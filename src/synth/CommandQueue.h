#pragma once
// First-in, first-out command records of one instrument, guarded by its mutex.

#include <mutex>
#include <vector>

#include "synth/SynthCommands.h"

struct CommandQueue {
  static constexpr int kCapacity = 2560;

  CommandQueue() { records.reserve(kCapacity); }

  // Beyond the capacity the queue grows rather than overwriting.
  void push(const CommandRecord& record) {
    std::lock_guard<std::mutex> lock(mutex);
    records.push_back(record);
  }

  std::vector<CommandRecord> records;
  std::mutex mutex;
};
