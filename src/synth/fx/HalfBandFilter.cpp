#include "synth/fx/HalfBandFilter.h"

// The eight-float vectors stay inside this file's functions, so the ABI that passing them
// would have does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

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
// at a time, and the states stay in registers for the whole block. Eight lanes hold two
// filters so, lanes 4f ... 4f + 3 filter f's.
typedef float Lanes __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

template <int S, typename V = Lanes>
struct LaneSections {
  static constexpr int kFilters = sizeof(V) / sizeof(float) / 4;
  V c[S], in[S], out[S];

  [[gnu::always_inline]] explicit LaneSections(HalfBandFilter* const* filters) {
    for (int k = 0; k < S; ++k) {
      for (int lane = 0; lane < 4 * kFilters; ++lane) {
        const HalfBandFilter& filter = *filters[lane / 4];
        const int channel = lane % 2, section = 2 * k + lane % 4 / 2;
        c[k][lane] = filter.coefficients[section];
        in[k][lane] = filter.inputStates[channel][section];
        out[k][lane] = filter.outputStates[channel][section];
      }
    }
  }
  [[gnu::always_inline]] void store(HalfBandFilter* const* filters) const {
    for (int k = 0; k < S; ++k) {
      for (int lane = 0; lane < 4 * kFilters; ++lane) {
        HalfBandFilter& filter = *filters[lane / 4];
        const int channel = lane % 2, section = 2 * k + lane % 4 / 2;
        filter.inputStates[channel][section] = in[k][lane];
        filter.outputStates[channel][section] = out[k][lane];
      }
    }
  }
  [[gnu::always_inline]] V run(V x) {
    // Unrolled, so that the states stay in registers rather than going through memory.
#pragma GCC unroll 10
    for (int k = 0; k < S; ++k) {
      V y = in[k] + (x - out[k]) * c[k];
      in[k] = x;
      out[k] = y;
      x = y;
    }
    return x;
  }
};

template <int S>
void upsampleLanes(HalfBandFilter& filter, const SignalBuffer& source, SignalBuffer& destination) {
  HalfBandFilter* const filters[1] = {&filter};
  LaneSections<S> sections(filters);
  const float *left = source.channel[0], *right = source.channel[1];
  float *outLeft = destination.channel[0], *outRight = destination.channel[1];
  for (int j = 0; j < source.frameCount; ++j) {
    Lanes y = sections.run(Lanes{left[j], right[j], left[j], right[j]});
    outLeft[2 * j] = y[0];
    outRight[2 * j] = y[1];
    outLeft[2 * j + 1] = y[2];
    outRight[2 * j + 1] = y[3];
  }
  sections.store(filters);
}

template <int S>
void downsampleLanes(HalfBandFilter& filter, const SignalBuffer& source, float* const* destination) {
  HalfBandFilter* const filters[1] = {&filter};
  LaneSections<S> sections(filters);
  const float *left = source.channel[0], *right = source.channel[1];
  for (int j = 0; j < source.frameCount / 2; ++j) {
    // Path A takes the second sample of the pair, path B the first.
    Lanes y = sections.run(Lanes{left[2 * j + 1], right[2 * j + 1], left[2 * j], right[2 * j]});
    destination[0][j] = 0.5f * (y[0] + y[2]);
    destination[1][j] = 0.5f * (y[1] + y[3]);
  }
  sections.store(filters);
}

// Two filters' downsampling in the eight lanes of one AVX register.
__attribute__((target("avx"))) void downsampleTwoLanes(HalfBandFilter* const* filters, const SignalBuffer* const* sources,
                                                       float* const* const* destinations) {
  LaneSections<3, Lanes8> sections(filters);
  const float *aLeft = sources[0]->channel[0], *aRight = sources[0]->channel[1];
  const float *bLeft = sources[1]->channel[0], *bRight = sources[1]->channel[1];
  float *outALeft = destinations[0][0], *outARight = destinations[0][1];
  float *outBLeft = destinations[1][0], *outBRight = destinations[1][1];
  for (int j = 0; j < sources[0]->frameCount / 2; ++j) {
    const Lanes8 y = sections.run(Lanes8{aLeft[2 * j + 1], aRight[2 * j + 1], aLeft[2 * j], aRight[2 * j],
                                         bLeft[2 * j + 1], bRight[2 * j + 1], bLeft[2 * j], bRight[2 * j]});
    outALeft[j] = 0.5f * (y[0] + y[2]);
    outARight[j] = 0.5f * (y[1] + y[3]);
    outBLeft[j] = 0.5f * (y[4] + y[6]);
    outBRight[j] = 0.5f * (y[5] + y[7]);
  }
  sections.store(filters);
}

// Asked once, while the program starts (hence the explicit detection).
const bool kEightLanes = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();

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

void HalfBandFilter::downsampleTwo(HalfBandFilter& a, const SignalBuffer& sourceA, float* const* destinationA,
                                   HalfBandFilter& b, const SignalBuffer& sourceB, float* const* destinationB) {
  if (kEightLanes && a.count == 6 && b.count == 6 && sourceA.channelCount == 2 && sourceB.channelCount == 2 &&
      sourceA.frameCount == sourceB.frameCount) {
    HalfBandFilter* const filters[2] = {&a, &b};
    const SignalBuffer* const sources[2] = {&sourceA, &sourceB};
    float* const* const destinations[2] = {destinationA, destinationB};
    return downsampleTwoLanes(filters, sources, destinations);
  }
  a.downsample(sourceA, destinationA);
  b.downsample(sourceB, destinationB);
}
