/*
 * Builds a note's wavetable in the frequency domain. make derives the layout from the table's
 * index, spread adds the partials into bins_ through addProfile, and the bins with their phases go
 * through the inverse transform before the peak is scaled. buildPartialPhaseSets must have run
 * before make. The work buffers are members, so one generator can serve only one thread at a time.
 */
#include "synth/wavetable/NoteTableGenerator.h"

#include <algorithm>
#include <cmath>

#include "base/Noise.h"
#include "synth/Conversions.h"
#include "synth/wavetable/GaussianRandom.h"
#include "synth/wavetable/PartialPhaseSets.h"

namespace {

constexpr int kBins = NoteTableGenerator::kBinCount;

// First and last bin of the band [lo, hi]; false when it lies outside the bins or is no
// number.
bool bandSpan(float lo, float hi, int& first, int& last) {
  // Written as negated comparisons so that a NaN bound also fails. A band partly outside is cut at
  // the edge: -2.5 to 3.2 gives bins 0 to 4.
  if (!(hi >= 0.0f) || !(lo <= static_cast<float>(kBins - 1))) return false;
  first = static_cast<int>(std::floor(clampValue(lo, 0.0f, static_cast<float>(kBins - 1))));
  last = static_cast<int>(std::ceil(clampValue(hi, 0.0f, static_cast<float>(kBins - 1))));
  return true;
}

}  // namespace

NoteTableLayout noteTableLayout(int note) {
  NoteTableLayout layout;
  float exponent = static_cast<float>(note - 69) / 12.0f;
  float power = std::pow(2.0f, exponent);
  layout.frequency = 440.0f * power;
  layout.period = 88200.0f / layout.frequency;
  // ilogb rounds log2 down, so the cycle is the largest power of two within the period, at most
  // 1024. Note 69 has a period of 200.45, hence e = 7, 128 samples, 512 cycles and phase set 3.
  int e = std::ilogb(layout.period);
  layout.cycleLength = 1 << std::min(e, 10);
  layout.cycles = NoteTableGenerator::kTableLength / layout.cycleLength;
  layout.phaseSet = std::max(10 - e, 0);
  return layout;
}

NoteTableGenerator::NoteTableGenerator() : bins_(kBinCount), values_(kBinCount), transform_(kTableLength) {}

void NoteTableGenerator::make(Wavetable& table, const PartialSpectrum& spectrum, float gain,
                              const NoteTableSettings& settings) {
  NoteTableLayout layout = noteTableLayout(table.index);
  spread(spectrum, settings, table.index, layout);

  const float* phases = partialPhaseSet(layout.phaseSet);
  for (int b = 0; b < kBinCount; ++b) {
    float a = bins_.amplitude[b];
    values_[b] = a == 0.0f ? std::complex<float>() : std::complex<float>(a * std::cos(phases[b]), a * std::sin(phases[b]));
  }
  table.allocate();
  float* samples = table.data();
  transform_.run(values_.data(), samples);
  table.cycles = layout.cycles;
  table.cycleLength = layout.cycleLength;

  float peak = 0.0f;
  for (int k = 0; k < kTableLength; ++k) peak = std::max(peak, std::fabs(samples[k]));
  // A silent table has no peak to divide by and stays at zero.
  if (peak > 0.0f) {
    float scale = gain * (1.0f / peak);
    for (int k = 0; k < kTableLength; ++k) samples[k] *= scale;
  }
  table.writeGuardSamples();
}

void NoteTableGenerator::spread(const PartialSpectrum& spectrum, const NoteTableSettings& settings, int note,
                                const NoteTableLayout& layout) {
  // addProfile adds to the bins, so the previous note's content must go first.
  std::fill(bins_.amplitude.begin(), bins_.amplitude.end(), 0.0f);
  uint32_t state = noiseSeed(settings.shiftSeed);
  const float base = settings.keyWidthBase + 1.0f;
  // Equals base^((note - 48) / 12): 1 at note 48 and, with base 2, 2 at note 60. A keyWidthBase of
  // 0 gives 1 for every note.
  const float keyFactor =
      std::pow(base, static_cast<float>(note - 64) / 12.0f) / std::pow(base, -1.3333334f);
  const double cycles = layout.cycles;
  const float semitoneScale = std::pow(2.0f, static_cast<float>(note % 12) / 12.0f);
  const int count = std::min({layout.cycleLength, 256, spectrum.count});

  for (int p = 0; p < count; ++p) {
    const float amplitude = spectrum.amplitude[p];
    // Skipped before the random draw, so silencing one partial changes which draw the later ones
    // receive.
    if (!(amplitude > 0.0f)) continue;
    const int h = p + 1;
    const float octave = logBase2(static_cast<float>(h)) + 1.0f;
    const float x = settings.widthByOctave != 0 ? octave : static_cast<float>(h);
    // cycles / frequency converts the width to bins: a partialWidth of 10 at note 69 is 10 / 440 *
    // 512 = 11.6 before the other factors. The added 0.5 keeps the width above zero when
    // partialWidth is 0, as addProfile divides by it.
    const float width = static_cast<float>(
        static_cast<double>(keyFactor) * std::pow(x, settings.widthExponent) *
            (static_cast<double>(settings.partialWidth) / layout.frequency * cycles) / semitoneScale +
        0.5);
    const float e = gaussianRandom(state);
    const float shift = static_cast<float>(
        static_cast<double>(std::pow(octave, settings.shiftExponent)) * settings.shiftAmount * e + 1.0);
    const float stretched =
        static_cast<float>(static_cast<double>(shift) * ((static_cast<double>(octave) - 1.0) * settings.stretch + 1.0));
    // Bin b holds harmonic b + 1 of the whole table, hence the - 1: with 512 cycles and no shift
    // or stretch, the fundamental lands on bin 511.
    const float centre = static_cast<float>(static_cast<double>(stretched) * (h * cycles) - 1.0);
    addProfile(settings.profile, amplitude, centre, width);
  }
}

void NoteTableGenerator::addProfile(int profile, float amplitude, float centre, float width) {
  float* bin = bins_.amplitude.data();
  int first, last;
  if (profile == 3) {
    float j = std::nearbyint(centre);
    if (j >= 0.0f && j < static_cast<float>(kBins)) bin[static_cast<int>(j)] += amplitude;
    return;
  }
  if (profile == 1) {
    if (!bandSpan(centre - width, centre + width, first, last)) return;
    float share = amplitude / static_cast<float>(last - first);
    for (int i = first; i <= last; ++i) bin[i] += share;
    return;
  }
  if (!bandSpan(centre - 3.0f * width, centre + 3.0f * width, first, last)) return;
  const float k = 1.0f / (width * 2.0f * width);
  if (profile == 0) {
    // Dividing by the width keeps the sum over a whole band near 2.5 * amplitude however wide it
    // is.
    const float a = amplitude / width;
    for (int i = first; i <= last; ++i) {
      float d = static_cast<float>(i) - centre;
      bin[i] += a * std::exp(-(d * d) * k);
    }
    return;
  }
  float sum = 0.0f;
  for (int i = first; i <= last; ++i) {
    float d = static_cast<float>(i) - centre;
    sum += 1.0f - std::exp(-(d * d) * k);
  }
  // The weight is 0 at the centre itself, so a very narrow or cut band can sum to almost nothing;
  // it is dropped rather than divided by.
  if (!(sum > 0.0001f)) return;
  const float share = amplitude / sum;
  for (int i = first; i <= last; ++i) {
    float d = static_cast<float>(i) - centre;
    bin[i] += share * (1.0f - std::exp(-(d * d) * k));
  }
}
