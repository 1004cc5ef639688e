#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "synth/EquirippleDesign.h"
#include "synth/SincTable.h"

namespace {

// Gain of a symmetric FIR at f cycles per sample.
double gainAt(const std::vector<double>& h, double f) {
  const int centre = static_cast<int>(h.size()) / 2;
  double sum = h[centre];
  for (int n = 1; n <= centre; ++n) sum += 2.0 * h[centre + n] * std::cos(2.0 * std::numbers::pi * n * f);
  return sum;
}

struct BandLevels {
  double passMinDb = INFINITY, passMaxDb = -INFINITY, stopMaxDb = -INFINITY;
};

BandLevels measure(const std::vector<double>& h, double passEdge, double stopEdge) {
  BandLevels levels;
  for (int i = 0; i <= 4000; ++i) {
    double db = 20.0 * std::log10(std::fabs(gainAt(h, passEdge * i / 4000)));
    levels.passMinDb = std::min(levels.passMinDb, db);
    levels.passMaxDb = std::max(levels.passMaxDb, db);
  }
  for (int i = 0; i <= 40000; ++i) {
    double f = stopEdge + (0.5 - stopEdge) * i / 40000;
    levels.stopMaxDb = std::max(levels.stopMaxDb, 20.0 * std::log10(std::fabs(gainAt(h, f))));
  }
  return levels;
}

TEST(EquirippleDesign, SmallLowPassIsEquirippleInBothBands) {
  // 0.2 / 0.3 with weights 1 and 10: the stop-band error is a tenth of the pass-band error
  // (within 3 %, as the check reads a finer grid than the design).
  std::vector<double> h = designEquirippleLowPass(41, 0.2, 0.3, 1.0, 10.0);
  ASSERT_EQ(h.size(), 41u);
  for (int n = 0; n < 20; ++n) EXPECT_EQ(h[n], h[40 - n]);
  BandLevels levels = measure(h, 0.2, 0.3);
  double passDeviation = std::pow(10.0, levels.passMaxDb / 20.0) - 1.0;
  double stopDeviation = std::pow(10.0, levels.stopMaxDb / 20.0);
  EXPECT_NEAR(1.0 - std::pow(10.0, levels.passMinDb / 20.0), passDeviation, passDeviation * 0.03);
  EXPECT_NEAR(stopDeviation * 10.0, passDeviation, passDeviation * 0.03);
  EXPECT_LT(passDeviation, 0.01);
}

TEST(SincTable, KernelMeetsItsRippleAndAttenuation) {
  std::vector<double> h = designSincKernel();
  ASSERT_EQ(h.size(), 767u);
  BandLevels levels = measure(h, SincTable::kPassEdge, SincTable::kStopEdge);
  EXPECT_LE(levels.passMaxDb - levels.passMinDb, SincTable::kPassRippleDb);
  EXPECT_LE(levels.stopMaxDb - levels.passMaxDb, -SincTable::kStopAttenuationDb);
  std::printf("pass band %.5f ... %.5f dB, stop band at most %.2f dB\n", levels.passMinDb, levels.passMaxDb,
              levels.stopMaxDb);
}

TEST(SincTable, EveryPhaseSumsToOne) {
  buildSincTable();
  const SincTable& table = sincTable();
  for (int k = 0; k < SincTable::kPhases; ++k) {
    double sum = 0.0;
    for (int j = 0; j < SincTable::kTaps; ++j) sum += table.value[k][j];
    EXPECT_NEAR(sum, 1.0, 1e-6) << "phase " << k;
  }
}

TEST(SincTable, ReadsASampledSineBetweenItsSamples) {
  buildSincTable();
  const SincTable& table = sincTable();
  // A fifth of the sample rate (its first image lies in the stop band), continued past both
  // ends as the guard samples are. Reading between the kernel's sub-steps in the wrong
  // direction would be off by several hundredths.
  std::vector<float> samples(1024 + 48);
  const double cyclesPerSample = 0.2 + 1.0 / 1024;
  for (int i = 0; i < 1024 + 48; ++i) samples[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * cyclesPerSample * (i - 24)));
  double worst = 0.0;
  for (int i = 0; i < 4000; ++i) {
    double x = 100.0 + i * 0.2077;
    float read = sincInterpolate(table, samples.data() + 24, x);
    worst = std::max(worst, std::fabs(read - std::sin(2.0 * std::numbers::pi * cyclesPerSample * x)));
  }
  EXPECT_LT(worst, 0.004);
}

}  // namespace
