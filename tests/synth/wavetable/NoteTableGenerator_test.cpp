/*
 * Checks the path from a note number to finished wavetable samples. The layout fixes how long one
 * cycle is and how many cycles fill the table; spread places a spectrum's partials on bins by that
 * layout, and make carries those bins through to samples using the phase set the layout names. The
 * phase sets are built by a free function, not by the generator, so they must exist before a table
 * is made; the fixture's constructor sees to that.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

#include "base/Noise.h"
#include "synth/wavetable/GaussianRandom.h"
#include "synth/wavetable/NoteTableGenerator.h"
#include "synth/wavetable/PartialPhaseSets.h"

namespace {

TEST(NoteTableLayout, Note69HasCycleLength128InPhaseSet3) {
  NoteTableLayout layout = noteTableLayout(69);
  EXPECT_NEAR(layout.period, 200.4545f, 1e-3f);
  // 128 is the largest power of two within the period of 200.45, and 512 such cycles fill 65536
  // samples. 1024 / 128 = 2^3 leads to phase set 3.
  EXPECT_EQ(layout.cycleLength, 128);
  EXPECT_EQ(layout.cycles, 512);
  EXPECT_EQ(layout.phaseSet, 3);
}

TEST(NoteTableLayout, LowNotesShareCycleLength1024AndPhaseSet0) {
  for (int note = 0; note <= 40; ++note) {
    NoteTableLayout layout = noteTableLayout(note);
    EXPECT_GE(layout.period, 1024.0f) << note;
    EXPECT_EQ(layout.cycleLength, 1024) << note;
    EXPECT_EQ(layout.phaseSet, 0) << note;
  }
  // From here the cycle halves as the period drops under the next power of two. At note 127 it is
  // 4 = 1024 / 2^8, hence set 8.
  EXPECT_EQ(noteTableLayout(41).cycleLength, 512);
  EXPECT_EQ(noteTableLayout(127).cycleLength, 4);
  EXPECT_EQ(noteTableLayout(127).phaseSet, 8);
}

TEST(PartialPhaseSets, AnOctaveUpKeepsThePhasesOfItsPartials) {
  buildPartialPhaseSets();
  uint32_t state = 0xFE508B3Au;
  // The first draw (to within the rounding mode of the thread that built the sets).
  EXPECT_NEAR(partialPhaseSet(0)[0], noiseRandom(state) * 2.0 * std::numbers::pi, 1e-6);
  for (int k = 0; k + 1 < kPartialPhaseSetCount; ++k) {
    // Entry m belongs to the bin with m + 1 cycles in the table. Twice that frequency is entry 2(m
    // + 1) - 1 = 2m + 1, so stopping m at half the size keeps the index inside the set.
    for (int m = 0; m < kPartialPhaseSetSize / 2; m += 97)
      ASSERT_EQ(partialPhaseSet(k + 1)[2 * m + 1], partialPhaseSet(k)[m]) << "set " << k + 1 << " entry " << m;
    // Entry 0 is not of the form 2m + 1, so it has no partner an octave below and differs.
    EXPECT_NE(partialPhaseSet(k + 1)[0], partialPhaseSet(k)[0]);
  }
  for (int i = 0; i < kPartialPhaseSetSize; i += 13) {
    EXPECT_GE(partialPhaseSet(10)[i], 0.0f);
    EXPECT_LT(partialPhaseSet(10)[i], 6.2832f);
  }
}

TEST(GaussianRandom, HasZeroMeanAndUnitVariance) {
  uint32_t state = noiseSeed(7);
  double sum = 0.0, squares = 0.0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    double g = gaussianRandom(state);
    sum += g;
    squares += g * g;
  }
  // With 20000 draws the mean has a standard error of about 0.007 and the mean square about 0.01,
  // so 0.03 leaves room for chance; the fixed seed makes the outcome repeatable.
  EXPECT_NEAR(sum / n, 0.0, 0.03);
  EXPECT_NEAR(squares / n, 1.0, 0.03);
}

class NoteTableGeneratorTest : public ::testing::Test {
 protected:
  NoteTableGeneratorTest() { buildPartialPhaseSets(); }

  NoteTableGenerator generator;
  // Tests set just the partials they need and rely on the others being zero.
  PartialSpectrum spectrum{256};
  NoteTableSettings settings;
};

TEST_F(NoteTableGeneratorTest, UnshiftedPartialsLandOnHarmonicBins) {
  settings.profile = 3;
  spectrum.amplitude[0] = 1.0f;
  spectrum.amplitude[4] = 0.25f;
  generator.spread(spectrum, settings, 69, noteTableLayout(69));
  const PartialSpectrum& bins = generator.bins();
  // Harmonic h makes h x 512 cycles in the table, and bin 0 stands for one cycle, which gives the
  // - 1.
  EXPECT_EQ(bins.amplitude[1 * 512 - 1], 1.0f);
  EXPECT_EQ(bins.amplitude[5 * 512 - 1], 0.25f);
  double total = 0.0;
  for (float a : bins.amplitude) total += a;
  EXPECT_EQ(total, 1.25);
}

TEST_F(NoteTableGeneratorTest, GaussianBandIsCentredOnTheHarmonicBin) {
  settings.partialWidth = 8.0f;  // about 6 bins at note 69, spread over 3 widths each side
  spectrum.amplitude[2] = 1.0f;
  generator.spread(spectrum, settings, 69, noteTableLayout(69));
  const std::vector<float>& bins = generator.bins().amplitude;
  const int centre = 3 * 512 - 1;
  // Three widths of about 6 bins reach roughly 18, so offsets up to 16 are still on the falling
  // curve, while 40 is past its end.
  for (int d = 1; d < 17; ++d) {
    EXPECT_LT(bins[centre + d], bins[centre + d - 1]);
    EXPECT_NEAR(bins[centre + d], bins[centre - d], 1e-6f);
  }
  EXPECT_GT(bins[centre + 10], 0.0f);
  EXPECT_EQ(bins[centre + 40], 0.0f);
}

TEST_F(NoteTableGeneratorTest, FlatAndInvertedGaussianBandsShareTheAmplitude) {
  settings.partialWidth = 8.0f;  // about 6 bins at note 69
  spectrum.amplitude[2] = 1.0f;
  const int centre = 3 * 512 - 1;

  settings.profile = 1;  // flat over centre - width ... centre + width
  generator.spread(spectrum, settings, 69, noteTableLayout(69));
  std::vector<float> flat = generator.bins().amplitude;
  int first = centre, last = centre;
  while (flat[first - 1] > 0.0f) --first;
  while (flat[last + 1] > 0.0f) ++last;
  EXPECT_EQ(last - centre, centre - first);
  // The divisor is the distance between the edges, one less than the number of bins: 6 bins each
  // side would give 13 bins of 1/12.
  for (int i = first; i <= last; ++i) EXPECT_EQ(flat[i], 1.0f / static_cast<float>(last - first));

  settings.profile = 2;  // zero at the centre, rising towards the edges, summing to 1
  generator.spread(spectrum, settings, 69, noteTableLayout(69));
  const std::vector<float>& inverted = generator.bins().amplitude;
  EXPECT_EQ(inverted[centre], 0.0f);
  EXPECT_GT(inverted[centre + 5], inverted[centre + 1]);
  EXPECT_NEAR(inverted[centre + 5], inverted[centre - 5], 1e-7f);
  double sum = 0.0;
  for (float a : inverted) sum += a;
  EXPECT_NEAR(sum, 1.0, 1e-5);
}

TEST_F(NoteTableGeneratorTest, PartialAboveTheLastBinAddsNothing) {
  // At note 69 partial 100 would sit at bin 100 x 512 - 1, past bin 32767.
  spectrum.amplitude[99] = 1.0f;
  Wavetable table(69, 65536, 24);
  generator.make(table, spectrum, 1.0f, settings);
  for (float a : generator.bins().amplitude) ASSERT_EQ(a, 0.0f);
  for (float s : table.samples) ASSERT_EQ(s, 0.0f);
}

TEST_F(NoteTableGeneratorTest, SingleBinTableIsACosineOfThePhaseSetPhase) {
  settings.profile = 3;
  spectrum.amplitude[0] = 1.0f;
  Wavetable table(69, 65536, 24);
  generator.make(table, spectrum, 0.5f, settings);
  EXPECT_EQ(table.cycleLength, 128);
  EXPECT_EQ(table.cycles, 512);
  // Partial 1 sits at bin 1 x 512 - 1 = 511, and the phase comes from the same index.
  const double phase = partialPhaseSet(3)[511];
  // The range includes the 24 extra samples at each end, which must continue the wave. A step of
  // 101 shares no factor with 128, so every position in the cycle is visited.
  for (int k = -24; k < 65536 + 24; k += 101)
    ASSERT_NEAR(table.data()[k], 0.5 * std::cos(2.0 * std::numbers::pi * k / 128 - phase), 1e-4) << k;
}

}  // namespace
