/*
 * Checks that clock readings turn into seconds of the day, that a later reading minus such a start
 * splits into hours, minutes and seconds, and that the system clock stays within calendar ranges.
 */
#include "driver/clock.h"

#include <gtest/gtest.h>

TEST(Clock, ElapsedTimeSplitsIntoHoursMinutesAndSeconds) {
  struct Case {
    ClockReading begin, now;
    int32_t hours, minutes;
    float seconds;
  };
  // The second case spans 3663.5 s, so it carries across a minute and an hour: 1 h, 1 min, 3.5 s.
  const Case cases[] = {
      {{14, 5, 30, 25}, {14, 5, 32, 75}, 0, 0, 2.5f},
      {{9, 59, 59, 0}, {11, 1, 2, 50}, 1, 1, 3.5f},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    const ElapsedTime elapsed = elapsedSince(secondsOfDay(c.begin), c.now);
    EXPECT_EQ(elapsed.hours, c.hours);
    EXPECT_EQ(elapsed.minutes, c.minutes);
    // Around 50730 s neighbouring floats lie about 0.004 apart, so the difference cannot be exact.
    EXPECT_NEAR(elapsed.seconds, c.seconds, 0.01f);
  }
  EXPECT_FLOAT_EQ(secondsOfDay({1, 2, 3, 45}), 3723.45f);
}

TEST(Clock, SystemClockGivesAPlausibleReading) {
  const SystemClock clock;
  const ClockReading reading = clock.now();
  EXPECT_GE(reading.hours, 0);
  EXPECT_LT(reading.hours, 24);
  EXPECT_LT(reading.minutes, 60);
  // A leap second may read 60.
  EXPECT_LT(reading.seconds, 61);
  EXPECT_LT(reading.hundredths, 100);
  const CalendarDate date = clock.today();
  EXPECT_GE(date.year, 2020);
  EXPECT_GE(date.month, 1);
  EXPECT_LE(date.month, 12);
}
