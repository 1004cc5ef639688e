#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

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

// One read as the oscillator defines it, product by product and in the one summation order.
float referenceRead(const SincTable& table, const float* samples, double x) {
  const int whole = static_cast<int>(x);
  const double u = SincTable::kPhases * (x - whole);
  const int k = static_cast<int>(u);
  const float r = static_cast<float>(u - k);
  const float* s = samples + whole - 5;
  float p[SincTable::kTaps];
  for (int j = 0; j < SincTable::kTaps; ++j) p[j] = s[j] * (table.value[k][j] + r * table.difference[k][j]);
  return (((p[0] + p[1]) + (p[2] + p[3])) + ((p[4] + p[5]) + (p[6] + p[7]))) + ((p[8] + p[9]) + (p[10] + p[11]));
}

#pragma GCC diagnostic ignored "-Wpsabi"  // the wide reads' vectors stay inside them

// The positions are made where the read is inlined, and the read is named by a template
// argument as the oscillator names it: a vector passed across a call into an AVX function
// would change the ABI, which clang refuses.
template <void (*Read)(const SincTable&, const float*, ReadPositions, float*)>
[[gnu::always_inline]] inline void readsAt(const SincTable& table, const float* samples, const double* x,
                                           float* out) {
  Read(table, samples, ReadPositions{x[0], x[1], x[2], x[3]}, out);
}

void narrowReads(const SincTable& table, const float* samples, const double* x, float* out) {
  readsAt<sincInterpolateFour>(table, samples, x, out);
}

void wideReads(const SincTable& table, const float* samples, const double* x, float* out) {
  readsAt<sincInterpolateFourWide>(table, samples, x, out);
}

// The wide form as the AVX build of the oscillator runs it.
__attribute__((target("avx"))) void wideReadsInAvx(const SincTable& table, const float* samples, const double* x,
                                                   float* out) {
  readsAt<sincInterpolateFourWide>(table, samples, x, out);
}

// Four reads at once are four reads, bit for bit, in every form and under both roundings
// the program uses: at whole positions, at every sub-step and just below the next one, far
// apart and close together, over a note table's length, added to what the output holds.
TEST(SincTable, FourReadsAreTheOneReadBitForBit) {
  buildSincTable();
  const SincTable& table = sincTable();
  std::vector<float> samples(65536 + 48);
  uint32_t seed = 7;
  for (float& v : samples) {
    seed = seed * 1234567u + 890123u;
    v = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
  }
  std::vector<double> positions;
  for (int k = 0; k <= SincTable::kPhases; ++k) {
    positions.push_back(300.0 + k / 64.0);
    positions.push_back(std::nextafter(300.0 + (k + 1) / 64.0, 0.0));
  }
  for (int i = 0; i < 1000; ++i) positions.push_back(std::fmod(i * 517.8137, 1023.0));
  for (int i = 0; i < 1000; ++i) positions.push_back(std::fmod(i * 6553.61234567, 65536.0));
  positions.insert(positions.end(), {0.0, 65535.999999, 65536.0, 0.5});
  while (positions.size() % 4 != 0) positions.push_back(1.0 + positions.size() / 64.0);
  using Read = void (*)(const SincTable&, const float*, const double*, float*);
  struct Form {
    const char* name;
    Read read;
  };
  std::vector<Form> forms = {{"narrow", narrowReads}, {"wide", wideReads}};
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx")) forms.push_back({"wide in AVX", wideReadsInAvx});
  for (const Form& form : forms) {
    for (int rounding : {FE_TONEAREST, FE_TOWARDZERO}) {
      std::fesetround(rounding);
      for (size_t i = 0; i + 4 <= positions.size(); i += 4) {
        float out[4] = {0.25f, -1.0f, 0.0f, 3.0e-8f};
        float expected[4];
        for (int f = 0; f < 4; ++f) expected[f] = out[f] + referenceRead(table, samples.data() + 24, positions[i + f]);
        form.read(table, samples.data() + 24, positions.data() + i, out);
        ASSERT_EQ(std::memcmp(out, expected, sizeof out), 0) << form.name << " reads from position " << positions[i];
      }
    }
  }
  std::fesetround(FE_TONEAREST);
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
  for (int i = 0; i < 4000; i += 4) {
    ReadPositions x;
    float read[4] = {};
    for (int f = 0; f < 4; ++f) x[f] = 100.0 + (i + f) * 0.2077;
    sincInterpolateFour(table, samples.data() + 24, x, read);
    for (int f = 0; f < 4; ++f)
      worst = std::max(worst, std::fabs(read[f] - std::sin(2.0 * std::numbers::pi * cyclesPerSample * x[f])));
  }
  EXPECT_LT(worst, 0.004);
}

}  // namespace
