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

// Four lanes of one vector register hold the two paths of the left and right channel: in
// the upsampler's layout path A of left and right, then path B of both; in the
// downsampler's, path B and path A of the left channel, then of the right, so that the two
// source samples each channel's paths take load as they lie in memory. Section k of the
// vector runs coefficient 2k in the A lanes and 2k + 1 in the B lanes. Every lane does the
// same single-precision arithmetic as one path of one channel at a time, and the states
// stay in registers for the whole block. Eight lanes hold two filters so, lanes 4f ... 4f + 3
// filter f's.
typedef float Lanes __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));

enum class Layout { kPathMajor, kChannelMajor };

template <int S, Layout kLayout, typename V = Lanes>
struct LaneSections {
  static constexpr int kFilters = sizeof(V) / sizeof(float) / 4;
  V c[S], in[S], out[S];

  static constexpr int channelOf(int lane) { return kLayout == Layout::kPathMajor ? lane % 2 : lane % 4 / 2; }
  // 0 in path A's lanes, 1 in path B's.
  static constexpr int pathOf(int lane) { return kLayout == Layout::kPathMajor ? lane % 4 / 2 : 1 - lane % 2; }

  [[gnu::always_inline]] explicit LaneSections(HalfBandFilter* const* filters) {
    for (int k = 0; k < S; ++k) {
      for (int lane = 0; lane < 4 * kFilters; ++lane) {
        const HalfBandFilter& filter = *filters[lane / 4];
        const int channel = channelOf(lane), section = 2 * k + pathOf(lane);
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
        const int channel = channelOf(lane), section = 2 * k + pathOf(lane);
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
  LaneSections<S, Layout::kPathMajor> sections(filters);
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
  LaneSections<S, Layout::kChannelMajor> sections(filters);
  const float *left = source.channel[0], *right = source.channel[1];
  for (int j = 0; j < source.frameCount / 2; ++j) {
    // Path B takes the first sample of the pair, path A the second; a channel's output is
    // half of path A's plus path B's, in its path A lane.
    const Lanes y = sections.run(Lanes{left[2 * j], left[2 * j + 1], right[2 * j], right[2 * j + 1]});
    const Lanes half = 0.5f * (y + __builtin_shufflevector(y, y, 1, 0, 3, 2));
    destination[0][j] = half[1];
    destination[1][j] = half[3];
  }
  sections.store(filters);
}

// Downsampling of the filters whose lanes one vector holds (one in four lanes, two in eight):
// each channel's pair of source samples in, half of path A's plus path B's out.
template <typename V>
struct DownsampleLanes {
  static constexpr int kFilters = sizeof(V) / sizeof(float) / 4;
  LaneSections<3, Layout::kChannelMajor, V> sections;
  const float* from[2 * kFilters];
  float* to[2 * kFilters];

  [[gnu::always_inline]] DownsampleLanes(HalfBandFilter* const* filters, const SignalBuffer* const* sources,
                                         float* const* const* destinations)
      : sections(filters) {
    for (int f = 0; f < kFilters; ++f)
      for (int c = 0; c < 2; ++c) from[2 * f + c] = sources[f]->channel[c], to[2 * f + c] = destinations[f][c];
  }
  [[gnu::always_inline]] V input(int j) const {
    V x;
#pragma GCC unroll 4
    for (int c = 0; c < 2 * kFilters; ++c) x[2 * c] = from[c][2 * j], x[2 * c + 1] = from[c][2 * j + 1];
    return x;
  }
  [[gnu::always_inline]] void output(int j, V y) const {
    V swapped;
#pragma GCC unroll 8
    for (int lane = 0; lane < 4 * kFilters; ++lane) swapped[lane] = y[lane ^ 1];
    const V half = 0.5f * (y + swapped);
#pragma GCC unroll 4
    for (int c = 0; c < 2 * kFilters; ++c) to[c][j] = half[2 * c + 1];
  }
};

// The vector forms below run inside AVX functions that pass them only pointers: a vector
// passed to or returned from a function of another target changes the ABI.
template <typename V>
[[gnu::always_inline]] inline void downsampleInLanes(HalfBandFilter* const* filters, const SignalBuffer* const* sources,
                                                     float* const* const* destinations) {
  DownsampleLanes<V> lanes(filters, sources, destinations);
  for (int j = 0; j < sources[0]->frameCount / 2; ++j) lanes.output(j, lanes.sections.run(lanes.input(j)));
  lanes.sections.store(filters);
}

// Two filters in the eight lanes of one AVX register.
__attribute__((target("avx"))) void downsampleTwoLanes(HalfBandFilter* const* filters, const SignalBuffer* const* sources,
                                                       float* const* const* destinations) {
  downsampleInLanes<Lanes8>(filters, sources, destinations);
}

// Three or four filters: two in one register, the rest in a second one, in one loop so that
// the two recursions overlap.
template <typename W>
[[gnu::always_inline]] inline void downsampleBesideLanes(HalfBandFilter* const* filters,
                                                         const SignalBuffer* const* sources,
                                                         float* const* const* destinations) {
  DownsampleLanes<Lanes8> first(filters, sources, destinations);
  DownsampleLanes<W> second(filters + 2, sources + 2, destinations + 2);
  for (int j = 0; j < sources[0]->frameCount / 2; ++j) {
    const Lanes8 y = first.sections.run(first.input(j));
    const W z = second.sections.run(second.input(j));
    first.output(j, y);
    second.output(j, z);
  }
  first.sections.store(filters);
  second.sections.store(filters + 2);
}

__attribute__((target("avx"))) void downsampleThreeLanes(HalfBandFilter* const* filters,
                                                         const SignalBuffer* const* sources,
                                                         float* const* const* destinations) {
  downsampleBesideLanes<Lanes>(filters, sources, destinations);
}

__attribute__((target("avx"))) void downsampleFourLanes(HalfBandFilter* const* filters,
                                                        const SignalBuffer* const* sources,
                                                        float* const* const* destinations) {
  downsampleBesideLanes<Lanes8>(filters, sources, destinations);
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

void HalfBandFilter::downsampleGroup(HalfBandFilter* const* filters, const SignalBuffer* const* sources,
                                     float* const* const* destinations, int count) {
  bool lanes = kEightLanes;
  for (int f = 0; f < count; ++f)
    lanes = lanes && filters[f]->count == 6 && sources[f]->channelCount == 2 &&
            sources[f]->frameCount == sources[0]->frameCount;
  if (lanes && count == 2) return downsampleTwoLanes(filters, sources, destinations);
  if (lanes && count == 3) return downsampleThreeLanes(filters, sources, destinations);
  if (lanes && count == 4) return downsampleFourLanes(filters, sources, destinations);
  for (int f = 0; f < count; ++f) filters[f]->downsample(*sources[f], destinations[f]);
}
