#include <gtest/gtest.h>

#include <cfenv>
#include <thread>

#include "synth/wavetable/PartialPhaseSets.h"
#include "synth/wavetable/WavetableBank.h"

namespace {

std::vector<int> middleOut() {
  std::vector<int> order = {48};
  for (int k = 1; k <= 48; ++k) {
    order.push_back(48 - k);
    order.push_back(48 + k);
  }
  for (int n = 97; n < 128; ++n) order.push_back(n);
  return order;
}

std::vector<int> without(std::vector<int> order, int note) {
  std::erase(order, note);
  return order;
}

PartialSpectrum twoPartials(float second) {
  PartialSpectrum spectrum(256);
  spectrum.amplitude[0] = 1.0f;
  spectrum.amplitude[1] = second;
  return spectrum;
}

void waitUntilIdle(WavetableBank& bank) {
  while (bank.worker().running()) std::this_thread::yield();
}

// The table of `note` made directly, on a thread that rounds to nearest.
std::vector<float> referenceTable(int note, const PartialSpectrum& spectrum, float gain,
                                  const NoteTableSettings& settings, int mode = FE_TONEAREST) {
  Wavetable table(note, 65536, 24);
  std::thread([&] {
    std::fesetround(mode);
    NoteTableGenerator generator;
    generator.make(table, spectrum, gain, settings);
  }).join();
  return table.samples;
}

TEST(NoteWavetableBank, StartsWithEveryTablePendingMiddleOut) {
  WavetableBank bank(65536, 24, WavetableBankKind::kNote);
  EXPECT_EQ(bank.tableCount(), 128);
  EXPECT_EQ(bank.pendingIndices(), middleOut());
  EXPECT_TRUE(bank.doneIndices().empty());
  EXPECT_FALSE(bank.worker().running());
}

TEST(NoteWavetableBank, ReadyTableIsReturnedAndMovedToTheFront) {
  WavetableBank bank(65536, 24, WavetableBankKind::kNote);
  bank.generate(twoPartials(0.5f), 1.0f);
  waitUntilIdle(bank);
  EXPECT_EQ(bank.doneIndices(), middleOut());
  EXPECT_TRUE(bank.pendingIndices().empty());

  const Wavetable& table = bank.table(60);
  EXPECT_FALSE(table.pending.load());
  EXPECT_EQ(table.samples, referenceTable(60, twoPartials(0.5f), 1.0f, {}));
  EXPECT_EQ(bank.doneIndices(), [] {
    std::vector<int> order = without(middleOut(), 60);
    order.insert(order.begin(), 60);
    return order;
  }());
}

TEST(NoteWavetableBank, PendingTableIsMadeNextAndFiledFirst) {
  WavetableBank bank(65536, 24, WavetableBankKind::kNote);
  bank.generate(twoPartials(0.5f), 1.0f);
  // 127 is the last of the queue; asking for it makes it next.
  const Wavetable& table = bank.table(127);
  const size_t doneWhenReturned = bank.doneIndices().size();
  EXPECT_FALSE(table.pending.load());
  EXPECT_LT(doneWhenReturned, 20u);
  EXPECT_EQ(table.samples, referenceTable(127, twoPartials(0.5f), 1.0f, {}));
  waitUntilIdle(bank);
  std::vector<int> expected = without(middleOut(), 127);
  expected.insert(expected.begin(), 127);
  EXPECT_EQ(bank.doneIndices(), expected);
}

TEST(NoteWavetableBank, RegenerationWhileBusyRemakesEveryTableMostRecentlyUsedFirst) {
  WavetableBank bank(65536, 24, WavetableBankKind::kNote);
  NoteTableSettings settings;
  settings.partialWidth = 500.0f;
  bank.generate(twoPartials(0.5f), 1.0f, settings);
  bank.table(60);
  // The worker is in the middle of the queue: the table in progress is finished and
  // filed before the lists are rebuilt, then everything is made again from the new copy.
  bank.generate(twoPartials(2.0f), 0.5f, settings);
  EXPECT_TRUE(bank.table(60).pending.load() == false);
  waitUntilIdle(bank);
  std::vector<int> expected = without(middleOut(), 60);
  expected.insert(expected.begin(), 60);
  EXPECT_EQ(bank.doneIndices(), expected);
  for (int note = 0; note < 128; ++note)
    ASSERT_EQ(bank.table(note).samples, referenceTable(note, twoPartials(2.0f), 0.5f, settings)) << "note " << note;

  // The worker ended with its queue; a later regeneration starts it again on the same object.
  EXPECT_FALSE(bank.worker().running());
  bank.generate(twoPartials(0.25f), 1.0f, settings);
  EXPECT_EQ(bank.table(30).samples, referenceTable(30, twoPartials(0.25f), 1.0f, settings));
}

TEST(NoteWavetableBank, WorkerRoundsToNearestWhateverItsCreatorDoes) {
  // Stretched single-bin partials: their centres fall between bins, so the rounding of
  // the centre (and of every float operation) shows in the table.
  NoteTableSettings settings;
  settings.profile = 3;
  settings.stretch = 0.0137f;
  settings.shiftAmount = 0.003f;
  settings.shiftSeed = 5;
  PartialSpectrum spectrum(256);
  for (int p = 0; p < 40; ++p) spectrum.amplitude[p] = 1.0f / static_cast<float>(p + 1);

  const int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);  // as the main thread builds and renders
  std::vector<float> fromWorker;
  {
    WavetableBank bank(65536, 24, WavetableBankKind::kNote);
    bank.generate(spectrum, 1.0f, settings);
    fromWorker = bank.table(57).samples;
  }
  std::fesetround(mode);

  EXPECT_EQ(fromWorker, referenceTable(57, spectrum, 1.0f, settings, FE_TONEAREST));
  EXPECT_NE(fromWorker, referenceTable(57, spectrum, 1.0f, settings, FE_TOWARDZERO));
}

TEST(NoteWavetableBank, NeverGeneratedBankGivesSilentTables) {
  WavetableBank bank(65536, 24, WavetableBankKind::kNote);
  const Wavetable& table = bank.table(90);
  for (float s : table.samples) ASSERT_EQ(s, 0.0f);
}

TEST(NoteWavetableBank, DestroyingABusyBankStopsItsWorkerFirst) {
  for (int i = 0; i < 3; ++i) {
    auto bank = std::make_unique<WavetableBank>(65536, 24, WavetableBankKind::kNote);
    bank->generate(twoPartials(0.5f), 1.0f);
    bank->table(50);
    bank.reset();
  }
}

}  // namespace
