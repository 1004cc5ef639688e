#pragma once
// Inverse real transform of M complex values c_0 ... c_{M-1} into L = 2M samples:
//   sample[k] = sum_{j < M-1} (Re c_j cos(2 pi (j+1) k / L) + Im c_j sin(2 pi (j+1) k / L))
//               + Re c_{M-1} cos(pi k) / 2,
// so value j is harmonic j + 1 of the table, the last one its Nyquist component and the
// constant component is 0. KissFFT's real transform in single precision does the work.

#include <complex>
#include <vector>

#include <kiss_fftr.h>

class InverseRealTransform {
 public:
  // length L >= 4, even.
  explicit InverseRealTransform(int length);
  ~InverseRealTransform();
  InverseRealTransform(const InverseRealTransform&) = delete;
  InverseRealTransform& operator=(const InverseRealTransform&) = delete;

  // Reads values[0 ... L/2 - 1] and writes out[0 ... L - 1].
  void run(const std::complex<float>* values, float* out);

  int length() const { return length_; }

 private:
  int length_;
  kiss_fftr_cfg config_;
  std::vector<kiss_fft_cpx> bins_;  // L/2 + 1 bins of the full Hermitian spectrum
};
