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

}  // namespace
