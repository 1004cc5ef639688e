#include "synth/wavetable/InverseRealTransform.h"

InverseRealTransform::InverseRealTransform(int length)
    : length_(length), config_(kiss_fftr_alloc(length, 1, nullptr, nullptr)), bins_(length / 2 + 1) {}

InverseRealTransform::~InverseRealTransform() { kiss_fftr_free(config_); }

void InverseRealTransform::run(const std::complex<float>* values, float* out) {
  // The unscaled inverse gives X_0 + X_{L/2} (-1)^k + 2 sum Re(X_b e^{2 pi i b k / L}), so bin
  // b = j + 1 takes conj(c_j) / 2 and the Nyquist bin Re c_{M-1} / 2.
  const int m = length_ / 2;
  bins_[0] = {0.0f, 0.0f};
  for (int j = 0; j < m - 1; ++j) bins_[j + 1] = {values[j].real() * 0.5f, -values[j].imag() * 0.5f};
  bins_[m] = {values[m - 1].real() * 0.5f, 0.0f};
  kiss_fftri(config_, bins_.data(), out);
}
