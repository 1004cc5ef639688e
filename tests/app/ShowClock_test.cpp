/*
 * Checks the show clock in two ways: with made-up counts and frequencies, where results are exact,
 * and against the real timer, where only bounds can be given.
 */
#include "app/ShowClock.h"

#include <gtest/gtest.h>

#include "platform/Timer.h"

namespace {

TEST(ShowClock, ResetTruncatesTheCountOffsetAndSecondsDivideByTheFrequency) {
  struct Case {
    uint64_t now;
    uint64_t frequency;
    float t;
    uint64_t start;  // now − trunc(frequency × t)
  };
  const Case cases[] = {
      {1000, 3, 0.5f, 999},            // 1.5 counts truncate to 1
      {1000, 3, 0.9f, 998},            // 2.7 counts truncate to 2
      {1000, 1000, 0.0f, 1000},
      {5, 10, 2.0f, static_cast<uint64_t>(-15)},  // the start may lie before count 0
  };
  for (const Case& c : cases) {
    ShowClock clock;
    clock.resetAt(c.now, c.frequency, c.t);
    EXPECT_EQ(clock.start, c.start) << "t " << c.t << " frequency " << c.frequency;
    EXPECT_EQ(clock.frequency, static_cast<double>(c.frequency));
  }

  ShowClock clock;
  clock.resetAt(1000, 3, 0.5f);
  // The start is 999, so count 1000 is one count later: 1 / 3 second, not the 0.5 asked for.
  EXPECT_EQ(clock.secondsAt(1000), static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(clock.secondsAt(1006), static_cast<float>(7.0 / 3.0));
  EXPECT_EQ(clock.secondsAt(998), static_cast<float>(-1.0 / 3.0));  // counts before the start read negative
}

TEST(ShowClock, ReadsTheTimeItWasResetToAndRunsOn) {
  ShowClock clock;
  clock.reset(12.5f);
  const float first = clock.seconds();
  // Dropping a fraction of a count can leave the first reading just short of 12.5, hence the small
  // margin.
  EXPECT_GE(first, 12.5f - 1e-6f);
  EXPECT_LT(first, 13.5f);
  // Twenty milliseconds is far above the float spacing near 12.5, about a microsecond, so the
  // reading must grow.
  platform::sleepMilliseconds(20);
  EXPECT_GT(clock.seconds(), first);
}

}  // namespace
