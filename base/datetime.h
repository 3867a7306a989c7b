#pragma once
// TDateTime: a double counting days since 1899-12-30 00:00 local time; the fraction is the
// time of day.
#include <cstdint>

namespace pumo {

struct DateTimeParts {
  int year, month, day, hour, minute, second, millisecond;
};

double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);
DateTimeParts DecodeDateTime(double t);
// Milliseconds since midnight of the time of day of t.
int TimeOfDayMs(double t);
// The local clock as a TDateTime.
double LocalNow();
// A monotonic millisecond counter that wraps like a 32-bit unsigned value.
std::uint32_t MillisecondClock();

}  // namespace pumo
