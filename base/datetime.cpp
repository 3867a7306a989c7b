/*
 * Converts between calendar fields and day times, the doubles that count days since 1899-12-30
 * with the time of day as their fraction. Both directions go through whole-day counts from
 * 1970-01-01, and kEpochOffset moves between the two origins. DecodeDateTime rounds to the
 * millisecond, and TimeOfDayMs and DateTimeStamp read t only through it, so they share its
 * rounding and its all-zero answer. LocalNow reads the wall clock in local time; MillisecondClock
 * reads the steady clock.
 */
#include "base/datetime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace pumo {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls last: 2000-02-29 is worked as year 1999.
  y -= m <= 2;
  // Floors for negative years: y = -1 gives (-1 - 399) / 400 = -1, not 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from March 1: March gives d - 1, and January gives (153 * 10 + 2) / 5
  // + d - 1 = 306 + d - 1.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Moves January and February back into their civil year.
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

// EncodeDateTime(1899, 12, 30) thus gives 0, and 1900-01-01 gives 2.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

}  // namespace

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                      int millisecond) {
  const double days = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset);
  const double fraction =
      (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
  return days + fraction;
}

DateTimeParts DecodeDateTime(double t) {
  DateTimeParts p{};
  // A damaged save file can hold any double; beyond a billion days the day count would not
  // fit the integer arithmetic below.
  if (!std::isfinite(t) || std::fabs(t) > 1e9) return p;
  // Floor, not truncation: -0.25 gives day -1 and fraction 0.75, so 1899-12-29 18:00.
  double dayPart = std::floor(t);
  long long ms = std::llround((t - dayPart) * 86400000.0);
  // A fraction within half a millisecond of midnight rounds to a whole day; carrying it keeps hour
  // at 0..23.
  if (ms >= 86400000) {
    ms -= 86400000;
    dayPart += 1;
  }
  CivilFromDays(static_cast<long long>(dayPart) + kEpochOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

int TimeOfDayMs(double t) {
  const DateTimeParts p = DecodeDateTime(t);
  return ((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.millisecond;
}

std::string DateTimeStamp(double t) {
  const DateTimeParts p = DecodeDateTime(t);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d", p.year % 10000, p.month, p.day,
                p.hour, p.minute, p.second);
  return stamp;
}

double LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const int ms =
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&secs, &local);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec, ms < 0 ? 0 : ms);
}

std::uint32_t MillisecondClock() {
  using namespace std::chrono;
  // Keeping the low 32 bits makes the count wrap every 2^32 ms, about 49.7 days.
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace pumo
