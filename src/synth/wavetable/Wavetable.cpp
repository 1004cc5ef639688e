/*
 * Keeps a table's storage and cyclic borders, and links tables into lists through pointers held in
 * the tables themselves. Linking thus allocates nothing, and the lists do not own their tables.
 */
#include "synth/wavetable/Wavetable.h"

void Wavetable::allocate() {
  if (samples.empty()) samples.assign(static_cast<size_t>(length + 2 * guard), 0.0f);
}

void Wavetable::writeGuardSamples() {
  float* s = data();
  for (int i = 0; i < guard; ++i) {
    // The remainders allow tables shorter than the guard. A negative index has a negative
    // remainder in C++, so the length is added: with length 4, -1 reads sample 3.
    s[length + i] = s[i % length];
    int before = i - guard;
    s[before] = s[((before % length) + length) % length];
  }
}

void WavetableList::pushFront(Wavetable* table) {
  table->list = this;
  table->previous = nullptr;
  table->next = front;
  if (front) {
    front->previous = table;
  } else {
    back = table;
  }
  front = table;
}

void WavetableList::pushBack(Wavetable* table) {
  // The old links are overwritten, so the table must already be out of any list.
  table->list = this;
  table->next = nullptr;
  table->previous = back;
  if (back) {
    back->next = table;
  } else {
    front = table;
  }
  back = table;
}

void WavetableList::remove(Wavetable* table) {
  if (table->previous) {
    table->previous->next = table->next;
  } else {
    front = table->next;
  }
  if (table->next) {
    table->next->previous = table->previous;
  } else {
    back = table->previous;
  }
  table->list = nullptr;
  table->previous = table->next = nullptr;
}

Wavetable* WavetableList::popFront() {
  Wavetable* table = front;
  if (table) remove(table);
  return table;
}
