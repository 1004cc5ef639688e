/*
 * Measures interleaved 16-bit stereo in two ways: libebur128 supplies loudness, loudness range and
 * true peak, and a direct pass over the samples supplies sample peak, clipping and channel
 * correlation. If no meter can be allocated, loudness stays at minus infinity and the direct pass
 * still runs.
 */
#include "AudioMeasures.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

constexpr int kRate = 44100;
constexpr double kFullScale = 32768.0;

struct StateDeleter {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateDeleter>;

// A meter fed with the frames; null when libebur128 cannot allocate one.
State meter(const int16_t* samples, int64_t frames, int mode) {
  State state(ebur128_init(2, kRate, mode));
  if (!state) return state;
  // Fed in slices: the library takes a size_t count but keeps internal buffers per call.
  constexpr int64_t kSlice = kRate * 10;
  // 1000000 frames go in as 441000, 441000 and 118000; zero frames feed nothing.
  for (int64_t at = 0; at < frames; at += kSlice) {
    const int64_t n = std::min(kSlice, frames - at);
    ebur128_add_frames_short(state.get(), samples + 2 * at, static_cast<size_t>(n));
  }
  return state;
}

double toDecibels(double linear) {
  // Half of full scale gives about -6.02; zero is caught because its logarithm has no finite
  // value.
  return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace

double integratedLoudness(const int16_t* samples, int64_t frames) {
  State state = meter(samples, frames, EBUR128_MODE_I);
  double lufs = -std::numeric_limits<double>::infinity();
  if (state) ebur128_loudness_global(state.get(), &lufs);
  return lufs;
}

StereoMeasures measureStereo(const int16_t* samples, int64_t frames) {
  StereoMeasures m;
  State state = meter(samples, frames, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
  m.loudness = -std::numeric_limits<double>::infinity();
  if (state) {
    ebur128_loudness_global(state.get(), &m.loudness);
    ebur128_loudness_range(state.get(), &m.loudnessRange);
    for (unsigned c = 0; c < 2; ++c) {
      double peak = 0;
      ebur128_true_peak(state.get(), c, &peak);
      m.truePeak[c] = toDecibels(peak);
    }
  }

  int peak[2] = {};
  double lr = 0, ll = 0, rr = 0;
  for (int64_t i = 0; i < frames; ++i) {
    // Widened to int so that the absolute value of -32768 fits.
    const int l = samples[2 * i], r = samples[2 * i + 1];
    peak[0] = std::max(peak[0], std::abs(l));
    peak[1] = std::max(peak[1], std::abs(r));
    // Counts samples rather than frames: a frame with both channels at 32767, -32767 or -32768
    // adds 2.
    m.clippedSamples += (std::abs(l) >= 32767) + (std::abs(r) >= 32767);
    lr += static_cast<double>(l) * r;
    ll += static_cast<double>(l) * l;
    rr += static_cast<double>(r) * r;
  }
  for (int c = 0; c < 2; ++c) m.samplePeak[c] = toDecibels(peak[c] / kFullScale);
  // Identical channels give 1 and inverted ones -1. A silent channel would make the divisor 0, so
  // it yields 0 instead.
  m.correlation = ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 0.0;
  return m;
}
