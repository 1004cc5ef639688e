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

namespace {

// Four lanes of one vector register hold path A of the left and right channel and path B
// of both: section k of the vector runs coefficient 2k in the A lanes and 2k + 1 in the B
// lanes. Every lane does the same single-precision arithmetic as one path of one channel
// at a time, and the states stay in registers for the whole block.
typedef float Lanes __attribute__((vector_size(16)));

template <int S>
struct LaneSections {
  Lanes c[S], in[S], out[S];

  explicit LaneSections(const HalfBandFilter& filter) {
    for (int k = 0; k < S; ++k) {
      int a = 2 * k, b = 2 * k + 1;
      c[k] = Lanes{filter.coefficients[a], filter.coefficients[a], filter.coefficients[b], filter.coefficients[b]};
      in[k] = Lanes{filter.inputStates[0][a], filter.inputStates[1][a], filter.inputStates[0][b],
                    filter.inputStates[1][b]};
      out[k] = Lanes{filter.outputStates[0][a], filter.outputStates[1][a], filter.outputStates[0][b],
                     filter.outputStates[1][b]};
    }
  }
  void store(HalfBandFilter& filter) const {
    for (int k = 0; k < S; ++k) {
      for (int lane = 0; lane < 4; ++lane) {
        int channel = lane % 2, section = 2 * k + lane / 2;
        filter.inputStates[channel][section] = in[k][lane];
        filter.outputStates[channel][section] = out[k][lane];
      }
    }
  }
  Lanes run(Lanes x) {
    // Unrolled, so that the states stay in registers rather than going through memory.
#pragma GCC unroll 10
    for (int k = 0; k < S; ++k) {
      Lanes y = in[k] + (x - out[k]) * c[k];
      in[k] = x;
      out[k] = y;
      x = y;
    }
    return x;
  }
};

template <int S>
void upsampleLanes(HalfBandFilter& filter, const SignalBuffer& source, SignalBuffer& destination) {
  LaneSections<S> sections(filter);
  const float *left = source.channel[0], *right = source.channel[1];
  float *outLeft = destination.channel[0], *outRight = destination.channel[1];
  for (int j = 0; j < source.frameCount; ++j) {
    Lanes y = sections.run(Lanes{left[j], right[j], left[j], right[j]});
    outLeft[2 * j] = y[0];
    outRight[2 * j] = y[1];
    outLeft[2 * j + 1] = y[2];
    outRight[2 * j + 1] = y[3];
  }
  sections.store(filter);
}

template <int S>
void downsampleLanes(HalfBandFilter& filter, const SignalBuffer& source, float* const* destination) {
  LaneSections<S> sections(filter);
  const float *left = source.channel[0], *right = source.channel[1];
  for (int j = 0; j < source.frameCount / 2; ++j) {
    // Path A takes the second sample of the pair, path B the first.
    Lanes y = sections.run(Lanes{left[2 * j + 1], right[2 * j + 1], left[2 * j], right[2 * j]});
    destination[0][j] = 0.5f * (y[0] + y[2]);
    destination[1][j] = 0.5f * (y[1] + y[3]);
  }
  sections.store(filter);
}

}  // namespace

void HalfBandFilter::upsample(SignalBuffer& source, SignalBuffer& destination) {
  source.addDenormalNoise();
  // The design every node uses, on stereo blocks: the vector form.
  if (count == 6 && source.channelCount == 2) return upsampleLanes<3>(*this, source, destination);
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
  // The design every node uses, on stereo blocks: the vector form.
  if (count == 6 && source.channelCount == 2) return downsampleLanes<3>(*this, source, destination);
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
