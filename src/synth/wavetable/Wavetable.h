#pragma once
// One table of a wavetable bank: its samples with guard samples on both sides, its cycle
// length, and the queue state a note bank keeps for it.

#include <atomic>
#include <vector>

struct WavetableList;

struct Wavetable {
  Wavetable(int index, int length, int guard) : length(length), guard(guard), index(index) {}

  // The table proper; data()[-guard] ... data()[length + guard - 1] are readable.
  const float* data() const { return samples.data() + guard; }
  float* data() { return samples.data() + guard; }
  // Sizes the samples (zeroed) the first time a table is made.
  void allocate();
  // Continues the table cyclically into the guard samples on both sides.
  void writeGuardSamples();

  std::vector<float> samples;  // length + 2 * guard
  int length;
  int guard;
  int cycles = 1;
  int cycleLength = 1;  // length / cycles: the period in table samples
  int index;

  // Queue state of a note bank: pending while it waits or is being made; priority when it
  // was asked for while pending; the list it is in (or none) and its neighbours there.
  std::atomic<bool> pending{false};
  bool priority = false;
  WavetableList* list = nullptr;
  Wavetable* previous = nullptr;
  Wavetable* next = nullptr;
};

// Doubly linked list of tables; a table is in at most one list at a time.
struct WavetableList {
  void pushFront(Wavetable* table);
  void pushBack(Wavetable* table);
  void remove(Wavetable* table);
  Wavetable* popFront();

  Wavetable* front = nullptr;
  Wavetable* back = nullptr;
};
