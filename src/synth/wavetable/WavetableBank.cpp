#include "synth/wavetable/WavetableBank.h"

#include <algorithm>
#include <cmath>

#include "synth/wavetable/PartialPhaseSets.h"

namespace {

// The initial queue: note 48, then alternately one below and one above moving outwards,
// then the remaining notes above in rising order.
std::vector<int> middleOutOrder(int count) {
  std::vector<int> order = {48};
  for (int k = 1; 48 - k >= 0; ++k) {
    order.push_back(48 - k);
    if (48 + k < count) order.push_back(48 + k);
  }
  // The loop above ends at k = 48, having reached notes 0 and 96, so 97 is the first note left.
  for (int n = 48 + 49; n < count; ++n) order.push_back(n);
  return order;
}

}  // namespace

WavetableBank::WavetableBank(int baseLength, int guard, WavetableBankKind kind)
    : kind_(kind), baseLength_(baseLength), guard_(guard) {
  if (kind == WavetableBankKind::kSmall) {
    for (int t = 0; t < kSmallTableCount; ++t) {
      auto table = std::make_unique<Wavetable>(t, baseLength >> t, guard);
      table->cycleLength = table->length;
      table->allocate();
      // Lengths fall from table to table, so only the shortest ones at the end lack a transform
      // and transforms_[t] still belongs to tables_[t].
      if (table->length >= 4) transforms_.push_back(std::make_unique<InverseRealTransform>(table->length));
      tables_.push_back(std::move(table));
    }
    values_.resize(baseLength);
    return;
  }
  // Must be done before the worker can start, as the generator reads the sets without a check.
  buildPartialPhaseSets();
  for (int n = 0; n < kNoteTableCount; ++n) {
    tables_.push_back(std::make_unique<Wavetable>(n, baseLength, guard));
    tables_.back()->pending.store(true, std::memory_order_relaxed);
  }
  for (int n : middleOutOrder(kNoteTableCount)) pendingList_.pushBack(tables_[n].get());
}

WavetableBank::~WavetableBank() { worker_.stopAndWait(); }

void WavetableBank::generate(const PartialSpectrum& spectrum, float gain, const NoteTableSettings& settings) {
  if (kind_ == WavetableBankKind::kSmall) {
    generateSmall(spectrum, gain);
    return;
  }
  // Stop before taking the lock: the worker needs the lock to finish its table, so waiting for it
  // with the lock held would deadlock. It also reads the spectrum copy without locking.
  worker_.stopAndWait();
  {
    std::lock_guard<std::mutex> guard(lock_);
    spectrumCopy_ = spectrum;
    gain_ = gain;
    settings_ = settings;
    for (auto& table : tables_) table->pending.store(true, std::memory_order_relaxed);
    // Moving from the back of one list to the front of the other keeps the order: done tables A,
    // B, C end up as A, B, C ahead of those already pending.
    while (Wavetable* table = doneList_.back) {
      doneList_.remove(table);
      pendingList_.pushFront(table);
    }
  }
  worker_.start();
}

void WavetableBank::generateSmall(const PartialSpectrum& spectrum, float gain) {
  std::fill(values_.begin(), values_.end(), std::complex<float>());
  for (int j = 0; j < spectrum.count && j < baseLength_; ++j) {
    float a = spectrum.amplitude[j];
    values_[j] = {a * std::cos(spectrum.phase[j]), a * std::sin(spectrum.phase[j])};
  }
  for (size_t t = 0; t < tables_.size(); ++t) {
    Wavetable& table = *tables_[t];
    float* samples = table.data();
    if (table.length >= 4) {
      // The transform reads only the first length / 2 values, which is what limits each table to
      // the partials it can hold.
      transforms_[t]->run(values_.data(), samples);
    } else if (table.length == 2) {
      // Two samples see harmonic 1 at angles 0 and pi only, where the sine is 0, so just the real
      // part counts.
      samples[0] = values_[0].real();
      samples[1] = -values_[0].real();
    } else {
      samples[0] = 0.0f;
    }
    table.cycles = 1;
    table.cycleLength = table.length;
  }

  // The peak of the longest table scales all of them, which keeps their levels matched when
  // playback changes octave.
  const Wavetable& first = *tables_[0];
  float peak = 0.0f;
  for (int k = 0; k < first.length; ++k) peak = std::max(peak, std::fabs(first.data()[k]));
  if (peak > 0.0f) {
    float scale = gain * (1.0f / peak);
    for (auto& table : tables_)
      for (int k = 0; k < table->length; ++k) table->data()[k] *= scale;
  }
  for (auto& table : tables_) table->writeGuardSamples();
}

const Wavetable& WavetableBank::table(int index) {
  Wavetable* table = tables_[index].get();
  if (kind_ == WavetableBankKind::kSmall) return *table;

  std::unique_lock<std::mutex> guard(lock_);
  if (table->pending.load(std::memory_order_relaxed)) {
    if (pendingList_.front != table && table->list) {
      table->list->remove(table);
      pendingList_.pushFront(table);
      table->priority = true;
    }
    // Only a bank that was never generated has pending tables and no worker; its tables
    // come out silent instead of never. Started under the lock, so that voices asking from
    // two threads at once start it once.
    if (!worker_.running() && table->list) worker_.start();
    guard.unlock();
    // Asleep rather than yielding: the worker runs at idle priority, on a processor that
    // nothing else wants, such as the one this thread leaves.
    while (table->pending.load(std::memory_order_acquire)) table->pending.wait(true, std::memory_order_acquire);
    return *table;
  }
  if (doneList_.front != table) {
    doneList_.remove(table);
    doneList_.pushFront(table);
  }
  return *table;
}

bool WavetableBank::makeNextPending() {
  Wavetable* table;
  {
    std::lock_guard<std::mutex> guard(lock_);
    table = pendingList_.popFront();
  }
  if (!table) return false;
  // Made here, on the worker, so that its transform plan is computed rounding to nearest too.
  if (!generator_) generator_ = std::make_unique<NoteTableGenerator>();
  generator_->make(*table, spectrumCopy_, gain_, settings_);
  std::lock_guard<std::mutex> guard(lock_);
  table->pending.store(false, std::memory_order_release);
  table->pending.notify_all();
  if (table->priority) {
    doneList_.pushFront(table);
  } else {
    doneList_.pushBack(table);
  }
  table->priority = false;
  return true;
}

std::vector<int> WavetableBank::indices(const WavetableList& list) {
  std::vector<int> result;
  for (const Wavetable* t = list.front; t; t = t->next) result.push_back(t->index);
  return result;
}

std::vector<int> WavetableBank::pendingIndices() {
  std::lock_guard<std::mutex> guard(lock_);
  return indices(pendingList_);
}

std::vector<int> WavetableBank::doneIndices() {
  std::lock_guard<std::mutex> guard(lock_);
  return indices(doneList_);
}
