#include "synth/EquirippleDesign.h"

#include <cmath>
#include <numbers>

#include "platform/ParallelFor.h"

namespace {

constexpr int kGridDensity = 16;
constexpr int kMaxIterations = 100;

struct Grid {
  std::vector<double> x, desired, weight;

  void add(double f, double d, double w) {
    // The response is a polynomial in cos(2 pi f), so x falls from 1 at f = 0 to -1 at f = 0.5.
    x.push_back(std::cos(2.0 * std::numbers::pi * f));
    desired.push_back(d);
    weight.push_back(w);
  }
  int size() const { return static_cast<int>(x.size()); }
};

// Barycentric weights 1 / prod_{j != i} (x_i - x_j) of the first n points, scaled by a
// common factor (only their ratios matter) so that long products neither overflow nor
// underflow.
std::vector<double> barycentricWeights(const std::vector<double>& x, int n) {
  // Sums of logarithms replace the products, with the sign tracked apart. The points 1, 0, -1 have
  // products 2, -1, 2 and so weights 0.5, -1, 0.5. The points must be distinct, as the logarithm
  // of a zero distance is infinite.
  std::vector<double> logMagnitude(n), sign(n, 1.0);
  double largest = -INFINITY;
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      double d = x[i] - x[j];
      sum += std::log(std::fabs(d));
      if (d < 0.0) sign[i] = -sign[i];
    }
    logMagnitude[i] = -sum;
    largest = std::max(largest, logMagnitude[i]);
  }
  std::vector<double> w(n);
  for (int i = 0; i < n; ++i) w[i] = sign[i] * std::exp(logMagnitude[i] - largest);
  return w;
}

// The cosine polynomial through (x_i, y_i), i < n, in barycentric form.
struct Interpolant {
  std::vector<double> x, y, w;

  double operator()(double at) const {
    double numerator = 0.0, denominator = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
      double d = at - x[i];
      // At a node the formula would divide by zero, so the stored value is returned.
      if (d == 0.0) return y[i];
      double c = w[i] / d;
      numerator += c * y[i];
      denominator += c;
    }
    return numerator / denominator;
  }
};

// Alternating local extrema of the error, reduced to `count` by dropping the smaller end.
// Empty when fewer are found.
std::vector<int> findExtrema(const std::vector<double>& error, const std::vector<int>& bandStart, int count) {
  std::vector<int> found;
  const int size = static_cast<int>(error.size());
  for (int k = 0; k < size; ++k) {
    // A band edge is compared only with its neighbour in the same band, because the desired gain
    // jumps between the bands.
    bool first = k == 0 || k == bandStart[1];
    bool last = k == size - 1 || k + 1 == bandStart[1];
    double e = error[k];
    bool above = (first || e >= error[k - 1]) && (last || e >= error[k + 1]);
    bool below = (first || e <= error[k - 1]) && (last || e <= error[k + 1]);
    if ((e > 0.0 && above) || (e < 0.0 && below)) found.push_back(k);
  }
  std::vector<int> alternating;
  for (int k : found) {
    // Of neighbouring peaks with the same sign only the largest survives, which also merges the
    // points of a plateau.
    if (!alternating.empty() && (error[alternating.back()] > 0.0) == (error[k] > 0.0)) {
      if (std::fabs(error[k]) > std::fabs(error[alternating.back()])) alternating.back() = k;
    } else {
      alternating.push_back(k);
    }
  }
  if (static_cast<int>(alternating.size()) < count) return {};
  size_t begin = 0, end = alternating.size();
  // Removing points only from the ends keeps the signs alternating.
  while (static_cast<int>(end - begin) > count) {
    if (std::fabs(error[alternating[begin]]) < std::fabs(error[alternating[end - 1]])) {
      ++begin;
    } else {
      --end;
    }
  }
  return std::vector<int>(alternating.begin() + begin, alternating.begin() + end);
}

}  // namespace

std::vector<double> designEquirippleLowPass(int taps, double passEdge, double stopEdge, double passWeight,
                                            double stopWeight) {
  const int r = (taps + 1) / 2;  // cosine terms of the zero-phase response
  const double spacing = 0.5 / (kGridDensity * r);
  Grid grid;
  const int passPoints = static_cast<int>(std::ceil(passEdge / spacing));
  for (int i = 0; i <= passPoints; ++i) grid.add(passEdge * i / passPoints, 1.0, passWeight);
  const int stopPoints = static_cast<int>(std::ceil((0.5 - stopEdge) / spacing));
  for (int i = 0; i <= stopPoints; ++i) grid.add(stopEdge + (0.5 - stopEdge) * i / stopPoints, 0.0, stopWeight);
  const std::vector<int> bandStart = {0, passPoints + 1};

  std::vector<int> extremal(r + 1);
  for (int i = 0; i <= r; ++i) extremal[i] = static_cast<int>(static_cast<long long>(i) * (grid.size() - 1) / r);

  Interpolant response;
  std::vector<double> error(grid.size());
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    std::vector<double> x(r + 1);
    for (int i = 0; i <= r; ++i) x[i] = grid.x[extremal[i]];
    std::vector<double> b = barycentricWeights(x, r + 1);
    double numerator = 0.0, denominator = 0.0;
    for (int i = 0; i <= r; ++i) {
      numerator += b[i] * grid.desired[extremal[i]];
      denominator += (i % 2 ? -b[i] : b[i]) / grid.weight[extremal[i]];
    }
    const double delta = numerator / denominator;

    // The response through r of the points, with the alternating error delta / weight.
    response.x.assign(x.begin(), x.begin() + r);
    response.y.resize(r);
    response.w.resize(r);
    for (int i = 0; i < r; ++i) {
      double sign = i % 2 ? -1.0 : 1.0;
      response.y[i] = grid.desired[extremal[i]] - sign * delta / grid.weight[extremal[i]];
      response.w[i] = b[i] * (x[i] - x[r]);
    }
    // Each grid point on its own, in the same order of operations on whichever thread.
    platform::parallelFor(grid.size(), 512,
                          [&](int k) { error[k] = grid.weight[k] * (grid.desired[k] - response(grid.x[k])); });

    std::vector<int> next = findExtrema(error, bandStart, r + 1);
    if (next.empty() || next == extremal) break;
    extremal = next;
  }

  // Taps from the zero-phase response sampled at m / taps, m = 0 ... r - 1.
  std::vector<double> samples(r);
  platform::parallelFor(r, 64, [&](int m) { samples[m] = response(std::cos(2.0 * std::numbers::pi * m / taps)); });
  std::vector<double> h(taps);
  platform::parallelFor(r, 32, [&](int n) {
    double sum = samples[0];
    for (int m = 1; m < r; ++m) sum += 2.0 * samples[m] * std::cos(2.0 * std::numbers::pi * m * n / taps);
    h[r - 1 + n] = h[r - 1 - n] = sum / taps;
  });
  return h;
}
