#include "app/FrameCapture.h"

#include <gtest/gtest.h>

#include <cfenv>

namespace {

// Captures run after the start-up, which leaves the thread rounding toward zero; the frame
// times must still be the floats nearest to from + k / fps.
TEST(CaptureFrameTime, IsTheNearestFloatWhateverTheRoundingMode) {
  struct Case {
    double from;
    long k;
    double fps;
    float time;
  };
  const Case cases[] = {
      {0.0, 3, 10.0, 0.3f},          // toward zero would give 0.29999998
      {0.0, 1, 3.0, 0.33333334f},    // toward zero would give 0.3333333
      {1.1, 0, 1.0, 1.1f},           // a single frame at a given time
      {2.0, 1, 4.0, 2.25f},
      {0.0, 0, 60.0, 0.0f},
      {0.0, 1799, 60.0, 29.983334f},
  };
  for (int mode : {FE_TOWARDZERO, FE_TONEAREST}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (const Case& c : cases) {
      EXPECT_EQ(captureFrameTime(c.from, c.k, c.fps), c.time)
          << "frame " << c.k << " from " << c.from << " at " << c.fps << " fps, mode " << mode;
    }
    EXPECT_EQ(std::fegetround(), mode) << "the thread's rounding mode is left as it was";
  }
  std::fesetround(FE_TONEAREST);
}

// The count is that of the frame times before the end, found without stepping through
// them: a range whose frames outnumber the limit is refused at once, however many it has.
TEST(CaptureFrameCount, CountsTheFrameTimesBeforeTheEndUpToTheLimit) {
  // The times as captureFrameTime rounds them: to nearest, whatever the thread's mode.
  auto byStepping = [](double from, double to, double fps) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    long count = 0;
    while (from + static_cast<double>(count) / fps < to) ++count;
    std::fesetround(mode);
    return count;
  };
  for (int mode : {FE_TOWARDZERO, FE_TONEAREST}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    for (double from : {0.0, 0.1, 1.7, 1e17})
      for (double length : {0.2, 1.0, 2.5, 16.0})
        for (double fps : {1.0, 3.0, 10.0, 29.97, 60.0})
          EXPECT_EQ(captureFrameCount(from, from + length, fps), byStepping(from, from + length, fps))
              << from << " to " << from + length << " at " << fps << " fps, mode " << mode;
    EXPECT_EQ(captureFrameCount(0.0, 1e6, 10.0), kMaxCaptureFrames);
    EXPECT_EQ(captureFrameCount(0.0, 1e6, 11.0), -1);
    EXPECT_EQ(captureFrameCount(1e17, 2e17, 1e20), -1);  // from + k / fps stays below 2e17 for ever
    EXPECT_EQ(captureFrameCount(0.0, 1e300, 1e300), -1);
    EXPECT_EQ(std::fegetround(), mode);
  }
  std::fesetround(FE_TONEAREST);
}

}  // namespace
