#include "synth/fx/AmplitudeModulation.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "FxTestKit.h"

namespace {

constexpr int kAmplitudeModulation = 14;
constexpr int kSecondSource = 0;  // a second stream in slot 0 of the instrument graph
constexpr int kHigherSlot = 5;    // a connect from here leaves an input unconnected

// Levels in dB: product, input 0, input 1. The rig's stream feeds input 0, a second stream
// input 1; `inputs` chooses which of them stay connected.
struct RingRig : FxRig {
  RingRig(std::initializer_list<float> levels, bool input0, bool input1) : FxRig(kAmplitudeModulation, 1) {
    second = new StreamSource(kSecondSource);
    audioGraph().place(second, kSecondSource);
    audioGraph().place(new StreamSource(kHigherSlot), kHigherSlot);
    instrument.queueNodeCommand(connectCommand(1, input0 ? 1 : kHigherSlot, 0, kNodeSlot, 0));
    instrument.queueNodeCommand(connectCommand(1, input1 ? kSecondSource : kHigherSlot, 0, kNodeSlot, 1));
    int number = 1;
    for (float value : levels) set(number++, value);
  }
  Stereo run(const Stereo& in0, const Stereo& in1) {
    second->signal = in1;
    second->position = 0;
    return FxRig::run(in0);
  }
  StreamSource* second;
};

constexpr double bin(int k) { return k * 44100.0 / 8192.0; }

double amplitude(const std::vector<float>& x, double frequency) {
  size_t from = x.size() - 8192;
  return magnitudeAt(x, frequency, from, x.size()) * 2.0 / 8192.0;
}

TEST(AmplitudeModulationTest, EachTermAtItsLevel) {
  Stereo a = sine(16384, bin(186), 0.5);  // 1001 Hz
  Stereo b = sine(16384, bin(56), 0.5);   // 301 Hz
  const double sumFrequency = bin(242), differenceFrequency = bin(130);
  const struct {
    bool input0, input1;
    float product, level0, level1;
    double at0, at1, atSum, atDifference;
  } cases[] = {
      // Input 1 alone comes out at its level; without both inputs there is no product.
      {false, true, 0, 0, -6, 0.0, 0.5 * 0.50118723, 0.0, 0.0},
      {true, false, 0, -12, 0, 0.5 * 0.25118864, 0.0, 0.0, 0.0},
      // Both inputs at -200 dB: the ring-modulated product alone, at the product level:
      // 0.5 sin a * 0.5 sin b = 0.125 (cos(a - b) - cos(a + b)).
      {true, true, -6, -200, -200, 0.0, 0.0, 0.125 * 0.50118723, 0.125 * 0.50118723},
      {true, true, 0, 0, 0, 0.5, 0.5, 0.125, 0.125},
  };
  for (const auto& c : cases) {
    RingRig rig({c.product, c.level0, c.level1}, c.input0, c.input1);
    Stereo out = rig.run(a, b);
    const char* what = c.input0 && c.input1 ? "both" : c.input0 ? "input 0" : "input 1";
    EXPECT_NEAR(amplitude(out.left, bin(186)), c.at0, 2e-3) << what;
    EXPECT_NEAR(amplitude(out.left, bin(56)), c.at1, 2e-3) << what;
    EXPECT_NEAR(amplitude(out.left, sumFrequency), c.atSum, 2e-3) << what;
    EXPECT_NEAR(amplitude(out.left, differenceFrequency), c.atDifference, 2e-3) << what;
  }
}

// Each channel multiplies its own two inputs: the right channel's product holds the sum and
// difference of the right inputs' frequencies, and nothing of the left ones'.
TEST(AmplitudeModulationTest, RightChannelCarriesTheProductOfTheRightInputs) {
  Stereo a = sine(16384, bin(186), 0.5), b = sine(16384, bin(56), 0.5);
  const Stereo rightA = sine(16384, bin(400), 0.5), rightB = sine(16384, bin(100), 0.5);
  a.right = rightA.left;
  b.right = rightB.left;
  RingRig rig({0, -200, -200}, true, true);
  Stereo out = rig.run(a, b);
  EXPECT_NEAR(amplitude(out.right, bin(500)), 0.125, 2e-3);
  EXPECT_NEAR(amplitude(out.right, bin(300)), 0.125, 2e-3);
  EXPECT_NEAR(amplitude(out.right, bin(242)), 0.0, 2e-3);
  EXPECT_NEAR(amplitude(out.right, bin(130)), 0.0, 2e-3);
  EXPECT_NEAR(amplitude(out.left, bin(242)), 0.125, 2e-3);
  EXPECT_NEAR(amplitude(out.left, bin(500)), 0.0, 2e-3);
}

TEST(AmplitudeModulationTest, SumFrequenciesAboveNyquistDoNotFoldBack) {
  // 15 kHz times 12 kHz gives 3 kHz and 27 kHz; at the base rate 27 kHz would fold to 17.1 kHz.
  RingRig rig({0, -200, -200}, true, true);
  const double f0 = bin(2786), f1 = bin(2229);
  Stereo out = rig.run(sine(16384, f0, 0.5), sine(16384, f1, 0.5));
  double difference = amplitude(out.left, f0 - f1);
  EXPECT_NEAR(difference, 0.125, 5e-3);
  EXPECT_LT(decibels(amplitude(out.left, 44100.0 - (f0 + f1)) / difference), -60.0);
}

TEST(AmplitudeModulationTest, SilentWithoutInputs) {
  RingRig rig({0, 0, 0}, false, false);
  Stereo out = rig.run(sine(2048, 1000.0), sine(2048, 300.0));
  for (float v : out.left) ASSERT_EQ(v, 0.0f);
  EXPECT_FALSE(rig.node()->isSounding(true));
}

}  // namespace
