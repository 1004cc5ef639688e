/*
 * Turns an all-zero spectrum into a waveform's partial amplitudes by passing it through seven
 * stages in order. Each stage reads the result of the one before and writes its own scratch
 * spectrum, or hands its input straight on for code 0, so the source of an operation is never its
 * destination. Operations shape amplitudes; phases are at most copied. Additive codes such as 1 to
 * 4 and 10 must come first to be heard, since scaling or copying silence gives silence. Random
 * operations reseed on every call, so the same settings rebuild the same spectrum.
 */
#include "synth/wavetable/SpectrumChain.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/Noise.h"
#include "base/SaturatingInt.h"
#include "synth/Conversions.h"
#include "synth/wavetable/GaussianRandom.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

int truncated(float v) { return saturatingInt(v); }

// A start or index from a value: truncated, and kept within one spectrum length either side
// of it, which is all an operation can reach; loops from it stay short for any value.
int partialIndex(float v, int count) { return clampValue(truncated(v), -count, count); }

// Writes outside the spectrum are not made.
bool inside(const PartialSpectrum& s, int p) { return p >= 0 && p < s.count; }

// Both spectra have the same size within a chain, so the vectors reuse their storage and nothing
// is allocated.
void copyInto(const PartialSpectrum& src, PartialSpectrum& dst) {
  dst.amplitude = src.amplitude;
  dst.phase = src.phase;
}

// 1-3: a series dB(y) / (p - s + 1) on every `stride`-th partial from s.
void addSeries(PartialSpectrum& dst, int s, float y, int stride) {
  // The divisor counts from s even when s is negative: with s = -2 and stride 1, partial 0 gets g
  // / 3. With s = 0 and stride 2, partials 0, 2, 4 get g, g / 3, g / 5.
  float g = decibelsToGain(y);
  for (int p = s; p < dst.count; p += stride)
    if (inside(dst, p)) dst.amplitude[p] += g / static_cast<float>(p - s + 1);
}

// 5 and 6: keep (or remove) every m-th partial from s.
void keepEvery(PartialSpectrum& dst, int s, int m, bool keep) {
  // Guards the modulo below against a zero divisor. Partials under s are left alone: s = 1, m = 3
  // with keep leaves 0, 1, 4, 7 and clears 2, 3, 5, 6.
  if (m < 1) return;
  for (int p = s; p < dst.count; ++p)
    if (inside(dst, p)) dst.amplitude[p] *= ((p - s) % m == 0) == keep ? 1.0f : 0.0f;
}

// 9: y dB per octave above partial s.
void slopeAbove(PartialSpectrum& dst, int s, float y) {
  // Octaves are measured between harmonics, hence the + 1: s = 0 and y = -6 give partial 1 -6 dB
  // and partial 3 -12 dB.
  float from = logBase2(static_cast<float>(s + 1));
  for (int p = s; p < dst.count; ++p)
    if (inside(dst, p)) dst.amplitude[p] *= decibelsToGain(y * (logBase2(static_cast<float>(p + 1)) - from));
}

// 22: y dB per octave below partial n.
void slopeBelow(PartialSpectrum& dst, int n, float y) {
  // Partial n and those above keep their level: n = 3 and y = -6 give partial 1 -6 dB and partial
  // 0 -12 dB.
  float to = logBase2(static_cast<float>(n + 1));
  for (int p = 0; p < n && p < dst.count; ++p)
    dst.amplitude[p] *= decibelsToGain(y * (to - logBase2(static_cast<float>(p + 1))));
}

// 20: a bump of `height` dB centred at `centre` with width `width`.
void bump(PartialSpectrum& dst, float centre, float width, float height) {
  // A gaussian in decibels, not in gain: a height of 12 gives 12 dB at the centre and about 7.3 dB
  // one width away.
  const double twiceSquare = 2.0 * static_cast<double>(width) * static_cast<double>(width);
  for (int p = 0; p < dst.count; ++p) {
    float d = centre - static_cast<float>(p);
    float quotient = static_cast<float>(-(static_cast<double>(d) * d) / twiceSquare);
    float e = std::exp(quotient);
    float product = height * e;
    dst.amplitude[p] *= decibelsToGain(product);
  }
}

// 17 and 18: the logarithmic band of partial p, counted from s.
float band(int p, int s, float y, float z) {
  // The + 2 makes partial s start at 2 / z: with s = 0, y = 2, z = 1, partials 0 and 1 fall in
  // band 1 and partials 2 to 5 in band 2.
  float ratio = static_cast<float>(p - s + 2) / z;
  float logRatio = std::log(ratio);
  float logBase = std::log(y);
  float quotient = logRatio / logBase;
  return std::floor(quotient);
}

void zeroBandEdges(PartialSpectrum& dst, int s, float y, float z, bool atEdges) {
  if (s >= dst.count) return;
  // Lets partial s count as the edge of a band, unless its own band is -2.
  float previous = -2.0f;
  for (int p = s; p < dst.count; ++p) {
    float b = band(p, s, y, z);
    if ((b != previous) == atEdges && inside(dst, p)) dst.amplitude[p] = 0.0f;
    previous = b;
  }
}

// 24 and 25: sin(w), w = (p / y pi - x + 2 pi) mod pi.
float sineFactor(int p, float x, float y) {
  // With x = 0 and y = 4 the factor is 0 at partial 0 and 1 at partial 2, repeating every 4
  // partials.
  float sum = static_cast<float>(p) / y * kPi - x + 2.0f * kPi;
  return std::sin(std::fmod(sum, kPi));
}

}  // namespace

const PartialSpectrum& applySpectrumOperation(int code, const PartialSpectrum& src, PartialSpectrum& dst, float x,
                                              float y, float z) {
  const int n = dst.count;
  const int s = partialIndex(x, n);
  // Seeds use the whole truncated value; s is clamped and would merge large seeds.
  const int seed = truncated(x);
  if (code == 0) return src;
  if (code == 19) {
    for (int p = 0; p < n; ++p) dst.amplitude[n - 1 - p] = src.amplitude[p];
    return dst;
  }
  if (code == 21) {
    // Mirrors the first s partials and then continues from partial 0: s = 3 gives source partials
    // 2, 1, 0, 0, 1, 2 and so on.
    for (int k = 0; k < s && k < n; ++k)
      if (inside(src, s - 1 - k)) dst.amplitude[k] = src.amplitude[s - 1 - k];
    for (int j = 0; s + j < n; ++j)
      if (inside(dst, s + j) && inside(src, j)) dst.amplitude[s + j] = src.amplitude[j];
    return dst;
  }
  copyInto(src, dst);
  float* a = dst.amplitude.data();
  // Codes 11 to 14 add from the untouched source, so a copy never feeds on amplitudes already
  // added to dst.
  const float* in = src.amplitude.data();
  switch (code) {
    case 1:
    case 2:
    case 3:
      addSeries(dst, s, y, code);
      break;
    case 4:
      if (inside(dst, s)) a[s] += decibelsToGain(y);
      break;
    case 5:
    case 6:
      keepEvery(dst, s, truncated(y), code == 5);
      break;
    case 7: {
      uint32_t state = noiseSeed(seed);
      for (int p = 0; p < n; ++p) a[p] *= noiseRandom(state);
      break;
    }
    case 8: {
      uint32_t state = noiseSeed(seed);
      for (int p = 0; p < n; ++p) a[p] *= decibelsToGain(y * noiseRandom(state));
      break;
    }
    case 9:
      slopeAbove(dst, s, y);
      break;
    case 10:
      for (int p = s; p < n; ++p)
        if (inside(dst, p)) a[p] += decibelsToGain(y);
      break;
    case 11:
      for (int p = s; p < n; ++p)
        if (inside(dst, p) && inside(src, p - s)) a[p] += decibelsToGain(y) * in[p - s];
      break;
    case 12:
      // A step of 0 would never leave the loop. With s = 2, source partials 0, 1, 2 land on 2, 4,
      // 6.
      if (s < 1) break;
      for (int i = 0; s * (i + 1) < n; ++i) a[s * (i + 1)] += decibelsToGain(y) * in[i];
      break;
    case 13: {
      if (s < 1) break;
      // Each further copy is y dB from the last: y = -6 gives -6, -12, -18 dB at shifts s, 2s, 3s.
      float g = decibelsToGain(y);
      for (int d = s; d < n; d += s) {
        for (int i = 0; i <= n - 1 - d; ++i) a[d + i] += g * in[i];
        g *= decibelsToGain(y);
      }
      break;
    }
    case 14: {
      if (s < 1) break;
      float g = decibelsToGain(y);
      // As code 13, but each copy is spread out by d instead of shifted by it.
      for (int d = s; d < n; d += s) {
        for (int i = 0; d * (i + 1) < n; ++i) a[d * (i + 1)] += g * in[i];
        g *= decibelsToGain(y);
      }
      break;
    }
    case 15: {
      uint32_t state = noiseSeed(truncated(y));
      for (int p = s + 1; p < n; ++p) {
        // Drawn for every step, even outside the spectrum, so raising z only adds to the partials
        // removed and leaves the random sequence as it was.
        float u = noiseRandom(state);
        if (z > u && inside(dst, p)) a[p] = 0.0f;
      }
      break;
    }
    case 16: {
      uint32_t state = noiseSeed(truncated(y));
      for (int p = 0; p <= s && p <= n - 1; ++p) {
        float u = noiseRandom(state);
        if (z > u) a[p] = 0.0f;
      }
      break;
    }
    case 17:
    case 18:
      zeroBandEdges(dst, s, y, z, code == 17);
      break;
    case 20:
      bump(dst, x, y, z);
      break;
    case 22:
      slopeBelow(dst, s, y);
      break;
    case 23:
      slopeBelow(dst, s, z);
      // The slopes fall or rise away from a plateau between the two indices; if the second lies
      // below the first, both act on the partials between.
      slopeAbove(dst, partialIndex(y, n), z);
      break;
    case 24:
      for (int p = 0; p < n; ++p) a[p] *= sineFactor(p, x, y);
      break;
    case 25:
      for (int p = 0; p < n; ++p) a[p] *= 1.0f - sineFactor(p, x, y);
      break;
    case 26: {
      // A width of 0 or less would place every bump at one centre for ever.
      if (!(y > 0.0f)) break;
      uint32_t state = noiseSeed(seed);
      const float first = y / 2.0f;
      // Widths below 1/16 of a partial would place millions of bumps.
      constexpr int kMaxBumps = 16 * SpectrumChain::kPartials;
      for (int i = 0; i < kMaxBumps; ++i) {
        // With y = 64 the centres are 32, 96, 160, 224 and 288; the last lies past the end but
        // still reaches the top partials.
        float centre = first + static_cast<float>(i) * y;
        if (!(centre < y + static_cast<float>(n))) break;
        bump(dst, centre, y / 2.0f, gaussianRandom(state) * z);
      }
      break;
    }
    default:
      // An unknown code passes the spectrum on as a copy.
      break;
  }
  return dst;
}

SpectrumChain::SpectrumChain() : scratch_(kStages, PartialSpectrum(kPartials)), base_(kPartials) {}

// Takes effect at the next build. Entry 5 is x of stage 1; entries out of range are ignored.
void SpectrumChain::set(int k, float value) {
  if (k < 0 || k >= kStages * 4) return;
  int stage = k / 4;
  if (k % 4 == 0) {
    opCode[stage] = truncated(value);
  } else {
    values[stage][k % 4 - 1] = value;
  }
}

// With every code at 0 this returns the base itself, which no stage writes to.
const PartialSpectrum& SpectrumChain::build() {
  const PartialSpectrum* result = &base_;
  for (int stage = 0; stage < kStages; ++stage)
    result = &applySpectrumOperation(opCode[stage], *result, scratch_[stage], values[stage][0], values[stage][1],
                                     values[stage][2]);
  return *result;
}
