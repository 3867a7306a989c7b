#pragma once
// A day time: a double counting days since 1899-12-30 00:00 local time; the fraction is the
// time of day.
#include <cstdint>
#include <string>

namespace pumo {

struct DateTimeParts {
  int year, month, day, hour, minute, second, millisecond;
};

double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);
DateTimeParts DecodeDateTime(double t);
// Milliseconds since midnight of the time of day of t.
int TimeOfDayMs(double t);
// "yyyymmdd_hhnnss" for t as DecodeDateTime reads it (rounded to the millisecond, the
// milliseconds then dropped): every field zero-padded to its width, the year taken % 10000 so
// that a stamp of a year from 0 to 9999 is always 15 characters (C++'s %, so a year before 0
// keeps its minus sign: -1 gives "-001"). A t DecodeDateTime cannot read gives
// "00000000_000000". The one writer of this stamp: photographs and set-aside diaries are named
// with it, and sort by it.
std::string DateTimeStamp(double t);
// The local clock as a day time.
double LocalNow();
// A monotonic millisecond counter that wraps like a 32-bit unsigned value.
std::uint32_t MillisecondClock();

}  // namespace pumo
