#include "synth/SincTable.h"

#include <cmath>
#include <mutex>

#include "synth/EquirippleDesign.h"

namespace {

// Made once, never freed.
SincTable* gSincTable = nullptr;

}  // namespace

std::vector<double> designSincKernel() {
  // Weights in inverse proportion to the allowed deviations.
  double passLinear = std::pow(10.0, SincTable::kPassRippleDb / 20.0);
  double passDeviation = (passLinear - 1.0) / (passLinear + 1.0);
  double stopDeviation = std::pow(10.0, -SincTable::kStopAttenuationDb / 20.0);
  return designEquirippleLowPass(SincTable::kKernelLength, SincTable::kPassEdge, SincTable::kStopEdge, 1.0,
                                 passDeviation / stopDeviation);
}

namespace {

// Designs the kernel and fills the table.
void build() {
  const std::vector<double> h = designSincKernel();
  // Tap j of phase k is the sample at distance j - 5 - k / 64 from the read position,
  // kernel index 64 j + 63 - k; the kernel is zero past its ends.
  auto kernel = [&](int n) { return n >= 0 && n < SincTable::kKernelLength ? h[n] : 0.0; };
  double normalised[SincTable::kPhases + 1][SincTable::kTaps + 1] = {};
  for (int k = 0; k < SincTable::kPhases; ++k) {
    double sum = 0.0;
    for (int j = 0; j < SincTable::kTaps; ++j) sum += kernel(64 * j + 63 - k);
    for (int j = 0; j < SincTable::kTaps; ++j) normalised[k][j + 1] = kernel(64 * j + 63 - k) / sum;
  }
  // One sub-step past phase 63 is phase 0 one tap earlier.
  for (int j = 0; j < SincTable::kTaps; ++j) normalised[SincTable::kPhases][j + 1] = normalised[0][j];

  auto* table = new SincTable();
  for (int k = 0; k < SincTable::kPhases; ++k) {
    for (int j = 0; j < SincTable::kTaps; ++j) {
      table->value[k][j] = static_cast<float>(normalised[k][j + 1]);
      table->difference[k][j] = static_cast<float>(normalised[k + 1][j + 1] - normalised[k][j + 1]);
    }
  }
  gSincTable = table;
}

}  // namespace

void buildSincTable() {
  // Instances of the LV2 instrument may build their first instruments on several threads at once.
  static std::once_flag once;
  std::call_once(once, build);
}

const SincTable& sincTable() { return *gSincTable; }