/*
 * Reads the system clock as local time and does the arithmetic for elapsed times. Both SystemClock
 * methods go through localNow, and elapsedSince compares seconds of the day.
 */
#include "driver/clock.h"

#include <chrono>
#include <ctime>

namespace {

std::tm localNow(int32_t& hundredths) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto sinceEpoch = now.time_since_epoch();
  // The part of the reading below one second. Dividing its milliseconds by 10 truncates, so 987 ms
  // gives 98 and the result cannot reach 100.
  const auto fraction = sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
  hundredths = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(fraction).count() / 10);
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

ClockReading SystemClock::now() const {
  int32_t hundredths = 0;
  const std::tm local = localNow(hundredths);
  return {local.tm_hour, local.tm_min, local.tm_sec, hundredths};
}

CalendarDate SystemClock::today() const {
  int32_t hundredths = 0;
  const std::tm local = localNow(hundredths);
  // std::tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

float secondsOfDay(const ClockReading& reading) {
  return static_cast<float>(reading.hundredths) / 100.0f + static_cast<float>(reading.minutes) * 60.0f +
         static_cast<float>(reading.hours) * 3600.0f + static_cast<float>(reading.seconds);
}

ElapsedTime elapsedSince(float begin, const ClockReading& reading) {
  const float elapsed = secondsOfDay(reading) - begin;
  ElapsedTime split;
  // The casts drop the fraction: 3725.5 s gives 1 h, then 125.5 / 60 gives 2 min, and 5.5 s
  // remain.
  split.hours = static_cast<int32_t>(elapsed / 3600.0f);
  split.minutes = static_cast<int32_t>((elapsed - 3600.0f * static_cast<float>(split.hours)) / 60.0f);
  split.seconds = elapsed - 3600.0f * static_cast<float>(split.hours) - 60.0f * static_cast<float>(split.minutes);
  return split;
}
