#include "synth/fx/HalfBandFilter.h"

#include <cmath>
#include <numbers>

#include "synth/SignalBuffer.h"

namespace {

constexpr double kSeriesEnd = 1e-100;

// Numerator series of the elliptic allpass design at angle w.
double numeratorSeries(double q, double w) {
  double sum = 0.0;
  for (int b = 0;; ++b) {
    double term = (b % 2 ? -1.0 : 1.0) * std::pow(q, b * (b + 1)) * std::sin((2 * b + 1) * w);
    sum += term;
    if (!(std::fabs(term) > kSeriesEnd)) break;
  }
  return 2.0 * std::pow(q, 0.25) * sum;
}

double denominatorSeries(double q, double w) {
  double sum = 0.0;
  for (int j = 1;; ++j) {
    double term = (j % 2 ? -1.0 : 1.0) * std::pow(q, j * j) * std::cos(2 * j * w);
    sum += term;
    if (!(std::fabs(term) > kSeriesEnd)) break;
  }
  return 1.0 + 2.0 * sum;
}

}  // namespace

void HalfBandFilter::design(double transition, double attenuation) {
  const double pi = std::numbers::pi;
  double k = std::tan((pi - 2.0 * transition) / 4.0);
  double k2 = k * k;
  double e = std::pow(1.0 - k2 * k2, 0.25);
  double l = 0.5 * (1.0 - e) / (1.0 + e);
  double m = l * l * l * l;
  double q = l * (1.0 + m * (2.0 + m * (15.0 + 150.0 * m)));

  double f = static_cast<float>(std::pow(10.0, attenuation / 20.0));
  double r = f * f / (1.0 - f * f);
  int order = static_cast<int>(std::ceil(std::log(r * r / 16.0) / std::log(q)));
  if (order % 2 == 0) order += 1;
  if (order == 1) order = 3;
  count = (order - 1) / 2;

  for (int i = 0; i < count; ++i) {
    double w = (i + 1) * pi / order;
    double ratio = numeratorSeries(q, w) / denominatorSeries(q, w);
    double v = ratio * ratio;
    double x = std::sqrt((1.0 - v / k2) * (1.0 - v * k2)) / (1.0 + v);
    coefficients[i] = static_cast<float>((1.0 - x) / (1.0 + x));
  }
}

void HalfBandFilter::clear() {
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kMaxCoefficients; ++i) inputStates[c][i] = outputStates[c][i] = 0.0f;
}

float HalfBandFilter::path(int c, int first, float x) {
  float* in = inputStates[c];
  float* out = outputStates[c];
  for (int i = first; i < count; i += 2) {
    float y = in[i] + (x - out[i]) * coefficients[i];
    in[i] = x;
    out[i] = y;
    x = y;
  }
  return x;
}

void HalfBandFilter::upsample(SignalBuffer& source, SignalBuffer& destination) {
  source.addDenormalNoise();
  for (int c = 0; c < source.channelCount; ++c) {
    const float* in = source.channel[c];
    float* out = destination.channel[c];
    for (int j = 0; j < source.frameCount; ++j) {
      out[2 * j] = path(c, 0, in[j]);
      out[2 * j + 1] = path(c, 1, in[j]);
    }
  }
}

void HalfBandFilter::downsample(const SignalBuffer& source, float* const* destination) {
  for (int c = 0; c < source.channelCount; ++c) {
    const float* in = source.channel[c];
    float* out = destination[c];
    for (int j = 0; j < source.frameCount / 2; ++j) {
      float a = path(c, 0, in[2 * j + 1]);
      float b = path(c, 1, in[2 * j]);
      out[j] = 0.5f * (a + b);
    }
  }
}
