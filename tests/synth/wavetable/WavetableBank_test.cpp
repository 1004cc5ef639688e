/*
 * Checks the small kind of wavetable bank at a base length of 1024: table sizes, scaling, phase,
 * an empty spectrum and guard samples. Tests that need content pass a PartialSpectrum to generate
 * and read the tables back. The scaling test takes its expected values from partialSum, a direct
 * cosine sum that does not depend on how the bank fills its tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth/wavetable/WavetableBank.h"

namespace {

PartialSpectrum sawSpectrum() {
  PartialSpectrum spectrum(256);
  // Index p stands for harmonic p + 1, so the amplitudes run 1, 1/2, 1/3 and so on down to 1/256.
  for (int p = 0; p < 256; ++p) spectrum.amplitude[p] = 1.0f / static_cast<float>(p + 1);
  return spectrum;
}

// Sample k of an L-sample table holding the partials of `spectrum` that fit (the Nyquist
// one at half weight), before scaling.
double partialSum(const PartialSpectrum& spectrum, int length, int k) {
  double sum = 0.0;
  for (int p = 0; p < spectrum.count && p < length / 2; ++p) {
    double weight = p + 1 == length / 2 ? 0.5 : 1.0;
    sum += weight * spectrum.amplitude[p] *
           std::cos(2.0 * std::numbers::pi * (p + 1) * k / length - spectrum.phase[p]);
  }
  return sum;
}

TEST(SmallWavetableBank, HasElevenOctaveTables) {
  WavetableBank bank(1024, 24, WavetableBankKind::kSmall);
  ASSERT_EQ(bank.tableCount(), 11);
  EXPECT_EQ(bank.baseLength(), 1024);
  for (int t = 0; t < 11; ++t) {
    EXPECT_EQ(bank.table(t).length, 1024 >> t);
    EXPECT_EQ(bank.table(t).cycleLength, 1024 >> t);
    EXPECT_EQ(bank.table(t).cycles, 1);
  }
}

TEST(SmallWavetableBank, SawSpectrumIsScaledToTheGainByTheFirstTable) {
  WavetableBank bank(1024, 24, WavetableBankKind::kSmall);
  const PartialSpectrum spectrum = sawSpectrum();
  bank.generate(spectrum, 0.5f);

  double peak = 0.0;
  for (int k = 0; k < 1024; ++k) peak = std::max(peak, std::fabs(partialSum(spectrum, 1024, k)));
  float largest = 0.0f;
  for (int k = 0; k < 1024; ++k) largest = std::max(largest, std::fabs(bank.table(0).data()[k]));
  EXPECT_NEAR(largest, 0.5f, 1e-6f);
  // Every table, down to 4 samples, holds its own partials at the first table's scale.
  for (int t = 0; t <= 8; ++t) {
    const Wavetable& table = bank.table(t);
    for (int k = 0; k < table.length; ++k)
      ASSERT_NEAR(table.data()[k], 0.5 * partialSum(spectrum, table.length, k) / peak, 2e-5) << "table " << t << " sample " << k;
  }
  // Table 9 stays out of the loop above because partialSum would halve its only partial, harmonic
  // 1 being length / 2 there; the samples expected here carry the full amplitude 1 times the
  // scale.
  const float scale = static_cast<float>(0.5 / peak);
  EXPECT_NEAR(bank.table(9).data()[0], scale, 1e-6f);  // 2 samples: (Re c0, -Re c0)
  EXPECT_NEAR(bank.table(9).data()[1], -scale, 1e-6f);
  EXPECT_EQ(bank.table(10).data()[0], 0.0f);
}

TEST(SmallWavetableBank, PhaseShiftsAPartial) {
  WavetableBank bank(1024, 24, WavetableBankKind::kSmall);
  PartialSpectrum spectrum(256);
  spectrum.amplitude[2] = 1.0f;
  // Index 2 is harmonic 3, and cos(3a - pi/2) equals sin(3a), hence the three-cycle sine expected
  // below.
  spectrum.phase[2] = static_cast<float>(std::numbers::pi / 2);
  bank.generate(spectrum, 1.0f);
  for (int k = 0; k < 1024; k += 37)
    EXPECT_NEAR(bank.table(0).data()[k], std::sin(2.0 * std::numbers::pi * 3 * k / 1024), 1e-5) << k;
}

TEST(SmallWavetableBank, EmptySpectrumLeavesEveryTableZero) {
  WavetableBank bank(1024, 24, WavetableBankKind::kSmall);
  bank.generate(PartialSpectrum(256), 1.0f);
  // The peak of this spectrum is 0, so a plain gain / peak scaling would yield NaN, which fails
  // this exact comparison.
  for (int t = 0; t < 11; ++t)
    for (float s : bank.table(t).samples) ASSERT_EQ(s, 0.0f) << "table " << t;
}

TEST(SmallWavetableBank, GuardSamplesOfAFourSampleTableRepeatItSixTimesEachSide) {
  WavetableBank bank(1024, 24, WavetableBankKind::kSmall);
  bank.generate(sawSpectrum(), 1.0f);
  const Wavetable& table = bank.table(8);
  ASSERT_EQ(table.length, 4);
  ASSERT_EQ(table.samples.size(), 4u + 48u);
  // In C++ i % 4 keeps the sign of i, so 4 is added before the second modulo: i = -1 gives -1,
  // then 3, the last sample.
  for (int i = -24; i < 28; ++i) EXPECT_EQ(table.data()[i], table.data()[((i % 4) + 4) % 4]) << i;
  // Rules out a constant table, which would pass the loop above whatever the guard held.
  EXPECT_NE(table.data()[0], table.data()[1]);
}

}  // namespace
