#pragma once
// The wall clock and calendar a run reads: begin and end times on the console and in the
// result trailers, the date in the result headers. Injectable so that tests fix the readings.
#include <cstdint>

struct ClockReading {
  int32_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

struct CalendarDate {
  int32_t year = 0, month = 0, day = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading now() const = 0;
  virtual CalendarDate today() const = 0;
};

// The operating system's local time.
class SystemClock final : public Clock {
 public:
  ClockReading now() const override;
  CalendarDate today() const override;
};

// Seconds of the day of a reading: hundredths/100 + minutes·60 + hours·3600 + seconds.
float secondsOfDay(const ClockReading& reading);

// An elapsed time split into whole hours, whole minutes and the remaining seconds.
struct ElapsedTime {
  int32_t hours = 0, minutes = 0;
  float seconds = 0.0f;
};
// Elapsed time from `begin` (seconds of the day) to the reading; a run passing midnight is
// not corrected.
ElapsedTime elapsedSince(float begin, const ClockReading& reading);
