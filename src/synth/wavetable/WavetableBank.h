#pragma once
// The tables a wavetable oscillator plays, made from one partial spectrum:
// - the small bank: 11 single-cycle tables of 1024, 512, ..., 1 samples, one per octave,
//   each holding only the partials below its Nyquist limit; made on the calling thread;
// - the note bank: 128 tables of 65536 samples, one per MIDI note, with every partial
//   spread into a band of bins; made in the background by the bank's worker thread, in a
//   queue that starts at the middle of the keyboard and puts asked-for tables first.

#include <memory>
#include <mutex>
#include <vector>

#include "synth/wavetable/InverseRealTransform.h"
#include "synth/wavetable/NoteTableGenerator.h"
#include "synth/wavetable/PartialSpectrum.h"
#include "synth/wavetable/Wavetable.h"
#include "synth/wavetable/WavetableGeneratorThread.h"

enum class WavetableBankKind { kSmall, kNote };

class WavetableBank {
 public:
  static constexpr int kSmallBaseLength = 1024;
  static constexpr int kSmallTableCount = 11;
  static constexpr int kNoteBaseLength = 65536;
  static constexpr int kNoteTableCount = 128;
  static constexpr int kGuard = 24;
  static constexpr int kSpectrumPartials = 256;

  WavetableBank(int baseLength, int guard, WavetableBankKind kind);
  // Stops the worker first: it never outlives the bank.
  ~WavetableBank();
  WavetableBank(const WavetableBank&) = delete;
  WavetableBank& operator=(const WavetableBank&) = delete;

  // Small bank: makes every table now. Note bank: waits for the worker to stop, takes
  // copies of the spectrum, gain and settings, queues every table again (the most recently
  // used first) and restarts the worker. The small bank ignores the settings.
  void generate(const PartialSpectrum& spectrum, float gain, const NoteTableSettings& settings = {});

  // Small bank: table `index`. Note bank: the table once made; a pending one is moved to the
  // front of the queue and waited for (yielding), a ready one to the front of the done list.
  const Wavetable& table(int index);

  int tableCount() const { return static_cast<int>(tables_.size()); }
  int baseLength() const { return baseLength_; }
  WavetableBankKind kind() const { return kind_; }

  // Note bank queue, front first (for tests).
  std::vector<int> pendingIndices();
  std::vector<int> doneIndices();
  const WavetableGeneratorThread& worker() const { return worker_; }

 private:
  friend class WavetableGeneratorThread;

  void generateSmall(const PartialSpectrum& spectrum, float gain);
  // Worker: makes the front pending table; false when none is left.
  bool makeNextPending();
  static std::vector<int> indices(const WavetableList& list);

  WavetableBankKind kind_;
  int baseLength_;
  int guard_;
  std::vector<std::unique_ptr<Wavetable>> tables_;
  std::vector<std::complex<float>> values_;  // small bank: the spectrum as complex values

  // Small bank: one transform per table length of 4 samples or more, longest first.
  std::vector<std::unique_ptr<InverseRealTransform>> transforms_;

  // Note bank. The lock guards both lists and the table flags' changes; the spectrum copy,
  // gain and settings are written only while the worker is stopped, and the generator is
  // the worker's own (made by its first table).
  std::mutex lock_;
  WavetableList pendingList_;
  WavetableList doneList_;
  PartialSpectrum spectrumCopy_{kSpectrumPartials};
  float gain_ = 0.0f;
  NoteTableSettings settings_;
  std::unique_ptr<NoteTableGenerator> generator_;
  WavetableGeneratorThread worker_{this};
};
