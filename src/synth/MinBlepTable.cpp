#include "synth/MinBlepTable.h"

#include <cfenv>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <vector>

#include "base/RoundingMode.h"
#include "platform/ParallelFor.h"

MinBlepTable gMinBlep;

namespace {

constexpr int kN = MinBlepTable::kLength;
using Spectrum = std::vector<std::complex<double>>;

// Direct discrete Fourier transform of length kN; the inverse includes the 1/kN scale.
Spectrum transform(const Spectrum& x, bool inverse) {
  std::vector<std::complex<double>> twiddle(kN);
  for (int k = 0; k < kN; ++k) {
    double angle = (inverse ? 2.0 : -2.0) * std::numbers::pi * k / kN;
    twiddle[k] = {std::cos(angle), std::sin(angle)};
  }
  Spectrum y(kN);
  // Each output on its own, in the same order of additions on whichever thread.
  platform::parallelFor(kN, 128, [&](int k) {
    std::complex<double> sum;
    int at = 0;  // k * i mod kN
    for (int i = 0; i < kN; ++i) {
      sum += x[i] * twiddle[at];
      at += k;
      if (at >= kN) at -= kN;
    }
    y[k] = inverse ? sum / static_cast<double>(kN) : sum;
  });
  return y;
}

void build() {
  const double pi = std::numbers::pi;
  const int half = kN / 2;  // 1024
  Spectrum x(kN);
  for (int i = 0; i < kN; ++i) {
    // t runs from -16π to 16π and passes a multiple of π every 64 entries. The centre is set by
    // hand below because sin(t) / t is 0 / 0 there.
    double t = MinBlepTable::kZeroCrossings * 2.0 * pi * (i - half) / (kN - 1);
    double sinc = i == half ? 1.0 : std::sin(t) / t;
    double window = 0.42 - 0.5 * std::cos(2.0 * pi * i / (kN - 1)) + 0.08 * std::cos(4.0 * pi * i / (kN - 1));
    x[i] = sinc * window;
  }

  // Minimum phase through the real cepstrum.
  Spectrum spectrum = transform(x, false);
  for (auto& v : spectrum) v = std::log(std::abs(v));
  Spectrum cepstrum = transform(spectrum, true);
  for (int i = 1; i < half; ++i) cepstrum[i] += cepstrum[kN - i];
  for (int i = half + 1; i < kN; ++i) cepstrum[i] = 0.0;
  spectrum = transform(cepstrum, false);
  for (auto& v : spectrum) v = std::exp(v);
  Spectrum minimum = transform(spectrum, true);

  std::vector<double> sum(kN);
  double running = 0.0;
  for (int i = 0; i < kN; ++i) sum[i] = running += minimum[i].real();
  for (int i = 0; i < kN; ++i) {
    // Subtracting sum[0] and dividing by the remaining range puts entry 0 at 0 and entry kN - 1 at
    // 1.
    gMinBlep.step[i] = static_cast<float>((sum[i] - sum[0]) / (sum[kN - 1] - sum[0]));
    gMinBlep.residual[i] = 1.0f - gMinBlep.step[i];
  }
  gMinBlep.step[kN] = 1.0f;
  gMinBlep.residual[kN] = 0.0f;
}

}  // namespace

void buildMinBlepTable() {
  // Instances of the LV2 instrument may build their first instruments on several threads at once.
  static std::once_flag once;
  std::call_once(once, [] {
    ScopedRounding truncating(FE_TOWARDZERO);
    build();
  });
}
